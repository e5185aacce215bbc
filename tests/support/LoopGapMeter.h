#pragma once

#include <QElapsedTimer>
#include <QTimer>
#include <chrono>

// Measures how long the event loop goes without a turn while it lives: a
// one-millisecond timer notes the time between its firings, and the longest
// of those is how long the program was unresponsive.
class LoopGapMeter {
  public:
    LoopGapMeter();
    LoopGapMeter(const LoopGapMeter&) = delete;
    LoopGapMeter& operator=(const LoopGapMeter&) = delete;

    std::chrono::milliseconds Longest() const { return std::chrono::milliseconds(m_longest); }

  private:
    void Tick();

    QTimer m_timer;
    QElapsedTimer m_sinceTick;
    qint64 m_longest = 0;
};
