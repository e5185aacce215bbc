#include "net/MessageFramer.h"

#include <algorithm>
#include <utility>

// Each turn looks no further than the room the waiting message has left.
QList<QByteArray> MessageFramer::Feed(QByteArrayView bytes) {
    QList<QByteArray> messages;
    while (!bytes.isEmpty()) {
        const QByteArrayView within =
            bytes.first(std::min(kMaxMessageBytes - m_pending.size(), bytes.size()));
        const qsizetype nul = within.indexOf('\0');
        const qsizetype taken = nul < 0 ? within.size() : nul;
        m_pending.append(within.first(taken));
        bytes = bytes.sliced(nul < 0 ? taken : taken + 1);
        if (nul < 0 && m_pending.size() < kMaxMessageBytes) break;
        messages.append(std::exchange(m_pending, QByteArray()));
    }
    return messages;
}

qsizetype MessageFramer::BytesFor(QByteArrayView bytes, int messages) const {
    qsizetype pending = m_pending.size();
    qsizetype taken = 0;
    for (; messages > 0 && taken < bytes.size(); --messages) {
        const QByteArrayView within =
            bytes.sliced(taken).first(std::min(kMaxMessageBytes - pending, bytes.size() - taken));
        const qsizetype nul = within.indexOf('\0');
        if (nul < 0 && pending + within.size() < kMaxMessageBytes) return bytes.size();
        taken += nul < 0 ? within.size() : nul + 1;
        pending = 0;
    }
    return taken;
}

QList<QByteArray> MessageFramer::Flush() {
    QList<QByteArray> messages;
    if (!m_pending.isEmpty()) messages.append(std::exchange(m_pending, QByteArray()));
    return messages;
}
