#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

// Cuts a connection's byte stream into messages. Every NUL ends one message;
// bytes without a NUL yet wait for the rest. When kMaxMessageBytes bytes wait
// without a NUL they become one message of exactly those bytes, the largest
// message a peer may send, so a peer that never sends a NUL is still shown
// and nothing grows without bound.
class MessageFramer {
  public:
    static constexpr qsizetype kMaxMessageBytes = 4096;

    // Adds received bytes; returns the messages they completed, in order.
    QList<QByteArray> Feed(QByteArrayView bytes);
    // How many of the leading bytes Feed would take to complete at most
    // `messages` messages: up to the end of the last of them, or all of the
    // bytes when they complete fewer.
    qsizetype BytesFor(QByteArrayView bytes, int messages) const;
    // The bytes still waiting, as a last message, when there are any.
    QList<QByteArray> Flush();

  private:
    QByteArray m_pending;
};
