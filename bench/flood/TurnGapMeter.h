#pragma once

#include <QTimer>

#include "bench/net/Measure.h"

// Measures the longest time the event loop goes without a turn: a timer of
// zero interval runs once every turn, and the longest stretch between two of
// its runs is the longest that any event had to wait. While it runs, the loop
// never sleeps.
class TurnGapMeter {
  public:
    TurnGapMeter();
    void Start();
    void Stop();

    double LongestMilliseconds() const { return m_longest; }
    // When the longest gap ended, in milliseconds after Start.
    double LongestEndedAt() const { return m_longestEndedAt; }
    long Turns() const { return m_turns; }

  private:
    void Turn();

    QTimer m_timer;
    Clock::time_point m_started;
    Clock::time_point m_lastTurn;
    double m_longest = 0;
    double m_longestEndedAt = 0;
    long m_turns = 0;
};
