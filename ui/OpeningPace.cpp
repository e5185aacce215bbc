/*
 * Remembers when recent windows opened, oldest first, and forgets times once they are a full
 * period old.
 */
#include "ui/OpeningPace.h"

OpeningPace::OpeningPace(int windows, std::chrono::milliseconds period)
    : m_windows(windows), m_periodMilliseconds(period.count()) {
    m_clock.start();
}

bool OpeningPace::TakeOne() {
    const qint64 now = m_clock.elapsed();
    while (!m_openedAt.empty() && now - m_openedAt.front() >= m_periodMilliseconds) {
        m_openedAt.pop_front();
    }
    // Eight openings at 0 ms refuse a ninth until 30,000 ms.
    if (static_cast<int>(m_openedAt.size()) >= m_windows) return false;
    m_openedAt.push_back(now);
    return true;
}
