/*
 * A blocked loop delays the one-millisecond tick; each tick restarts the stopwatch and keeps the
 * largest gap seen.
 */
#include "tests/support/LoopGapMeter.h"

#include <algorithm>

LoopGapMeter::LoopGapMeter() {
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(1);
    QObject::connect(&m_timer, &QTimer::timeout, [this] { Tick(); });
    m_sinceTick.start();
    m_timer.start();
}

void LoopGapMeter::Tick() {
    m_longest = std::max(m_longest, m_sinceTick.restart());
}
