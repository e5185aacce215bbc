#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTimer>
#include <chrono>
#include <vector>

#include "net/RescanPacer.h"
#include "tests/support/EventLoop.h"

// How a pacer turns reports into rescans, on timings short enough for a
// test: quiet, longest wait, interval.

namespace {

using namespace std::chrono_literals;
using std::chrono::milliseconds;
using std::chrono::nanoseconds;

// A pacer and the times of its rescans since it was made.
class Rescans {
  public:
    explicit Rescans(RescanPacer::Timing timing) : pacer(timing) {
        m_clock.start();
        QObject::connect(&pacer, &RescanPacer::Due,
                         [this] { times.push_back(nanoseconds(m_clock.nsecsElapsed())); });
    }
    bool WaitFor(size_t count) {
        return RunEventsUntil([&] { return times.size() >= count; });
    }
    nanoseconds Now() const { return nanoseconds(m_clock.nsecsElapsed()); }

    RescanPacer pacer;
    std::vector<nanoseconds> times;

  private:
    QElapsedTimer m_clock;
};

TEST(RescanPacerTest, BurstOfReportsGivesOneRescan) {
    Rescans rescans({50ms, 1s, 300ms});
    for (int i = 0; i < 20; ++i) rescans.pacer.Request();
    ASSERT_TRUE(rescans.WaitFor(1));
    RunEventsFor(1s);
    EXPECT_EQ(rescans.times.size(), 1u);
}

// Neither the first report nor one after a spell longer than the interval
// waits for an interval.
TEST(RescanPacerTest, ReportAfterAQuietSpellRescansPromptly) {
    constexpr milliseconds kInterval = 2s;
    Rescans rescans({20ms, 1s, kInterval});
    rescans.pacer.Request();
    ASSERT_TRUE(rescans.WaitFor(1));
    EXPECT_LT(rescans.times[0], kInterval / 2);
    RunEventsFor(kInterval + 100ms);
    const nanoseconds asked = rescans.Now();
    rescans.pacer.Request();
    ASSERT_TRUE(rescans.WaitFor(2));
    EXPECT_LT(rescans.times[1] - asked, kInterval / 2);
}

TEST(RescanPacerTest, ReportsSoonAfterARescanWaitForTheIntervalAndGiveOneMore) {
    constexpr milliseconds kInterval = 500ms;
    Rescans rescans({20ms, 1s, kInterval});
    rescans.pacer.Request();
    ASSERT_TRUE(rescans.WaitFor(1));
    for (int i = 0; i < 5; ++i) rescans.pacer.Request();
    ASSERT_TRUE(rescans.WaitFor(2));
    // The clocks of the pacer and of the record start a moment apart.
    EXPECT_GE(rescans.times[1] - rescans.times[0], kInterval - 1ms);
    RunEventsFor(2 * kInterval);
    EXPECT_EQ(rescans.times.size(), 2u);
}

// Reports closer together than the quiet time, for longer than the longest
// wait many times over, still give a rescan while they go on.
TEST(RescanPacerTest, ReportsThatNeverCalmStillRescanWithinTheLongestWait) {
    constexpr milliseconds kStream = 5s;
    Rescans rescans({200ms, 600ms, 300ms});
    QTimer reports;
    QObject::connect(&reports, &QTimer::timeout, &rescans.pacer, &RescanPacer::Request);
    reports.start(20ms);
    QTimer::singleShot(kStream, &reports, &QTimer::stop);
    ASSERT_TRUE(rescans.WaitFor(1));
    EXPECT_LT(rescans.times[0], nanoseconds(kStream));
}

}  // namespace
