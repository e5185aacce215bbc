#pragma once

#include <QElapsedTimer>
#include <chrono>
#include <deque>

// How many chat windows peers' messages may open by themselves: at most a
// number within any span of time. People start conversations one at a time;
// eight new ones within half a minute already cover a screen, and more is
// peers opening windows faster than anyone reads them. The conversations
// past the pace wait unread out of sight instead, counted on the tray icon
// and notified, until the user turns to them or the pace lets them open.
class OpeningPace {
  public:
    static constexpr int kWindows = 8;
    static constexpr std::chrono::milliseconds kPeriod{30'000};

    explicit OpeningPace(int windows = kWindows, std::chrono::milliseconds period = kPeriod);

    // Whether one more window may open now; if so, it counts from now.
    bool TakeOne();

  private:
    int m_windows;
    qint64 m_periodMilliseconds;
    QElapsedTimer m_clock;
    std::deque<qint64> m_openedAt;
};
