/*
 * Notes the time at each run of a zero-interval timer and keeps the longest gap and when it ended.
 */
#include "bench/flood/TurnGapMeter.h"

TurnGapMeter::TurnGapMeter() {
    m_timer.setInterval(0);
    QObject::connect(&m_timer, &QTimer::timeout, [this] { Turn(); });
}

void TurnGapMeter::Start() {
    m_started = m_lastTurn = Clock::now();
    m_longest = m_longestEndedAt = 0;
    m_turns = 0;
    m_timer.start();
}

void TurnGapMeter::Stop() {
    m_timer.stop();
    // One last turn by hand counts the stretch since the timer last ran, which would otherwise be
    // lost.
    Turn();
}

void TurnGapMeter::Turn() {
    const Clock::time_point now = Clock::now();
    const double gap = MicrosecondsBetween(m_lastTurn, now) / 1000.0;
    if (gap > m_longest) {
        m_longest = gap;
        m_longestEndedAt = MicrosecondsBetween(m_started, now) / 1000.0;
    }
    m_lastTurn = now;
    ++m_turns;
}
