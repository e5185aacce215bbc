#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <chrono>

// Turns the reports that the network came back or changed, or that the
// machine woke, into rescans: one change comes as a burst of reports (the
// link, its carrier, the address), which gives one rescan, shortly after the
// burst has calmed; and rescans come at most once an interval whatever
// arrives. A report after a quiet spell rescans promptly.
class RescanPacer : public QObject {
    Q_OBJECT

  public:
    struct Timing {
        // How long the reports must calm before the rescan.
        std::chrono::milliseconds quiet;
        // How long a burst that does not calm may hold the rescan back.
        std::chrono::milliseconds longestWait;
        // The least time from one rescan to the next.
        std::chrono::milliseconds interval;
    };
    // An unanswered connect to an absent host of the local network ends
    // after about three seconds (three unanswered address queries a second
    // apart); a rescan sooner would find most connects of the one before
    // still under way and try those hosts no sooner.
    static constexpr Timing kTiming{std::chrono::milliseconds(300), std::chrono::seconds(1),
                                    std::chrono::seconds(3)};

    explicit RescanPacer(Timing timing = kTiming, QObject* parent = nullptr);

    // Something happened after which peers may be found that were not.
    void Request();

  signals:
    void Due();

  private:
    void Fire();

    Timing m_timing;
    QTimer m_timer;
    // Since the first report that the coming rescan answers.
    QElapsedTimer m_burst;
    QElapsedTimer m_lastRescan;
};
