#pragma once

#include <QString>
#include <QTextCursor>
#include <deque>

#include "chat/MessageMark.h"

class Transcript;

// The delivery marks on the sender lines of a transcript's own entries, found
// by the entries' ids. Each entry's mark place is a cursor that the document
// moves along as entries are added and taken out, so a mark changes without
// a search through the document. The places of entries taken out are
// dropped, so what is kept never outgrows the transcript.
class OwnMessageMarks {
  public:
    OwnMessageMarks(Transcript& transcript, const QString& peerAddress);

    // The id of the own entry whose mark place this is.
    OwnMessageId Add(const QTextCursor& markPlace);
    // Shows the mark on the entry; nothing for an entry taken out.
    void Mark(OwnMessageId id, MessageMark mark, bool sentAgain);
    // Drops the places of the entries the transcript took out.
    void ForgetTakenOut();

  private:
    QString Text(MessageMark mark, bool sentAgain) const;

    Transcript& m_transcript;
    QString m_peerAddress;
    // The id of the oldest entry still held, the first of m_places.
    OwnMessageId m_firstId = 1;
    std::deque<QTextCursor> m_places;
};
