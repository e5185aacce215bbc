#include "net/RescanPacer.h"

#include <algorithm>

using std::chrono::milliseconds;

RescanPacer::RescanPacer(Timing timing, QObject* parent) : QObject(parent), m_timing(timing) {
    m_timer.setSingleShot(true);
    // A coarse timer may fire a little early, which would break the interval.
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &RescanPacer::Fire);
}

// Each report pushes the rescan back to a quiet time after it, but never
// past the longest wait since the burst began, nor before the interval since
// the last rescan has passed.
void RescanPacer::Request() {
    if (!m_burst.isValid()) m_burst.start();
    const milliseconds sinceBurst(m_burst.elapsed());
    milliseconds wait = std::min(m_timing.quiet, m_timing.longestWait - sinceBurst);
    if (m_lastRescan.isValid()) {
        wait = std::max(wait, m_timing.interval - milliseconds(m_lastRescan.elapsed()));
    }
    m_timer.start(std::max(wait, milliseconds(0)));
}

void RescanPacer::Fire() {
    m_burst.invalidate();
    m_lastRescan.start();
    emit Due();
}
