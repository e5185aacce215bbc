#include "net/ReadingRound.h"

#include <algorithm>

#include "net/Connection.h"

ReadingRound::ReadingRound(QObject* parent) : QObject(parent) {
    m_nextTurn.setSingleShot(true);
    m_nextTurn.setInterval(0);
    connect(&m_nextTurn, &QTimer::timeout, this, &ReadingRound::ReadTurn);
}

void ReadingRound::Wait(Connection& connection) {
    if (!m_waiting.contains(&connection)) m_waiting.append(&connection);
    if (!m_nextTurn.isActive()) m_nextTurn.start();
}

// Each share is the turn's messages left over the connections waiting, at
// least one, so that a flood from many connections cannot keep one waiting
// for more than a round of one message each. A connection that still has
// bytes after its read goes to the back of the round.
void ReadingRound::ReadTurn() {
    qint64 bytes = kBytesPerTurn;
    int messages = kMessagesPerTurn;
    while (!m_waiting.isEmpty() && bytes > 0 && messages > 0) {
        const int share = std::max(1, messages / static_cast<int>(m_waiting.size()));
        const QPointer<Connection> next = m_waiting.takeFirst();
        if (!next) continue;
        const Connection::Read read =
            next->ReadWaiting(std::min(bytes, Connection::kReadBytes), share);
        bytes -= read.bytes;
        messages -= read.messages;
        if (read.more) m_waiting.append(next);
    }
    if (!m_waiting.isEmpty()) m_nextTurn.start();
}
