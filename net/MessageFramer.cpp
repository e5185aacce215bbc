/*
 * Each chunk is searched for NULs, and finished text moves out of the one shared buffer,
 * m_pending, which carries an unfinished message from one Feed call to the next until Flush
 * empties it.
 */
#include "net/MessageFramer.h"

#include <algorithm>

std::vector<std::string> MessageFramer::Feed(const char* data, size_t length) {
    std::vector<std::string> messages;
    const char* const end = data + length;
    while (data != end) {
        // Fewer than 4096 bytes wait here, so room is at least 1 and each turn advances data.
        const size_t room = kMaxMessageBytes - m_pending.size();
        const char* const limit = data + std::min(room, static_cast<size_t>(end - data));
        const char* const nul = std::find(data, limit, '\0');
        m_pending.append(data, nul);
        if (nul != limit) {
            data = nul + 1;
        } else {
            data = limit;
            if (m_pending.size() < kMaxMessageBytes) break;
        }
        messages.push_back(std::move(m_pending));
        m_pending.clear();
    }
    return messages;
}

std::vector<std::string> MessageFramer::Flush() {
    std::vector<std::string> messages;
    if (!m_pending.empty()) messages.push_back(std::move(m_pending));
    m_pending.clear();
    return messages;
}
