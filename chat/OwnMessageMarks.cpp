#include "chat/OwnMessageMarks.h"

#include "chat/Transcript.h"

OwnMessageMarks::OwnMessageMarks(Transcript& transcript, const QString& peerAddress)
    : m_transcript(transcript), m_peerAddress(peerAddress) {}

OwnMessageId OwnMessageMarks::Add(const QTextCursor& markPlace) {
    m_places.push_back(markPlace);
    return m_firstId + m_places.size() - 1;
}

void OwnMessageMarks::Mark(OwnMessageId id, MessageMark mark, bool sentAgain) {
    if (id < m_firstId || id - m_firstId >= m_places.size()) return;
    m_transcript.ReplaceMark(m_places[id - m_firstId], Text(mark, sentAgain));
}

// Entries are taken out oldest first, so their places are at the front.
void OwnMessageMarks::ForgetTakenOut() {
    while (!m_places.empty() && Transcript::IsTakenOut(m_places.front())) {
        m_places.pop_front();
        ++m_firstId;
    }
}

// Words that follow "says:" on the sender line. A message that went out once
// more says so, unless it never arrived; the check is a symbol, so
// "delivered" is written out for a screen reader and for a copy.
QString OwnMessageMarks::Text(MessageMark mark, bool sentAgain) const {
    switch (mark) {
        case MessageMark::Sending:
            return sentAgain ? QStringLiteral("Sent again") : QString();
        case MessageMark::Waiting:
            return (sentAgain ? QStringLiteral("Sent again, waiting for %1")
                              : QStringLiteral("Waiting for %1"))
                .arg(m_peerAddress);
        case MessageMark::Delivered:
            return sentAgain ? QStringLiteral("\u2713 delivered (sent again)")
                             : QStringLiteral("\u2713 delivered");
        case MessageMark::NotDelivered:
            return QStringLiteral("Not delivered");
    }
    return QString();
}
