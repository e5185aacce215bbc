/*
 * Floods a contact window from a second thread while the main thread runs the event loop, then
 * checks that the messages appear complete and in order. Meanwhile two meters work on that loop,
 * one for the longest gap and one for the entries gained per turn. The thread must be joined
 * before its result is read or a fatal assertion can leave the test.
 */
#include <gtest/gtest.h>

#include <QTimer>
#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "chat/ChatWindow.h"
#include "chat/Transcript.h"
#include "tests/support/EventLoop.h"
#include "tests/support/Instances.h"
#include "tests/support/LoopGapMeter.h"
#include "tests/support/RawPeer.h"
#include "tests/support/ReliabilityReport.h"
#include "tests/support/ShownEntries.h"
#include "ui/ContactWindow.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

struct Flood {
    const char* name;
    const char* what;
    int messages;
    // Called on the flooding thread and again for the comparison, so it must give the same text
    // for the same number and share no state.
    std::string (*message)(int number);
};

void PrintTo(const Flood& flood, std::ostream* out) {
    *out << flood.name;
}

const Flood kFloods[] = {
    {"ShortMessages", "short messages", 10000,
     [](int number) { return "flood " + std::to_string(number); }},
    {"NulStorm", "empty messages (a NUL storm)", 20000, [](int) { return std::string(); }},
};

// The most entries the chat window gained between two turns of the event
// loop: a zero-interval timer fires once a turn. A turn hands on at most 512
// messages of all connections together, so however the peer floods and
// however fast the machine is, a turn shows at most 512.
class EntriesPerTurn {
  public:
    static constexpr size_t kMost = 512;

    explicit EntriesPerTurn(ContactWindow& contacts) : m_contacts(contacts) {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Turn(); });
        m_timer.start(0);
    }
    size_t Most() const { return m_most; }

  private:
    void Turn() {
        const size_t shown = ShownEntryCount(FirstChat(m_contacts));
        // The subtraction is unsigned and relies on a count that does not fall. Going from 700 to
        // 1,212 entries gives 512, which is just allowed.
        m_most = std::max(m_most, shown - m_shown);
        m_shown = shown;
    }

    ContactWindow& m_contacts;
    QTimer m_timer;
    size_t m_shown = 0;
    size_t m_most = 0;
};

class FloodTest : public testing::TestWithParam<Flood> {};

TEST_P(FloodTest, EveryMessageIsShownInOrderAndTheProgramStaysResponsive) {
    const Flood& flood = GetParam();
    const size_t messages = static_cast<size_t>(flood.messages);
    Recorder recorder;
    ContactWindow contacts{TestDesktop()};
    RawPeer peer(contacts);
    LoopGapMeter gaps;
    EntriesPerTurn perTurn(contacts);

    const Clock::time_point start = Clock::now();
    bool written = true;
    // The writes need their own thread, because the main one has to run the loop that takes them
    // in. Write stands before &&, so the flood goes on after a failure and the failure is kept.
    std::thread flooder([&] {
        for (int i = 0; i < flood.messages; ++i) {
            written = peer.Write(flood.message(i) + '\0') && written;
        }
    });
    const bool allShown =
        RunEventsUntil([&] { return ShownEntryCount(FirstChat(contacts)) >= messages; }, 300s);
    // Taken before the join, so the rate covers the time until the entries were shown.
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    // Makes written safe to read here. An ASSERT before this line could return with the thread
    // still joinable, which ends the program.
    flooder.join();

    EXPECT_TRUE(written);
    EXPECT_TRUE(allShown);
    const std::vector<ShownEntry> entries = ShownEntries(FirstChat(contacts));
    // Counts the entries that match from the start: if number 7 were lost, entry 7 would read
    // "flood 8" and the count would stay at 7. Empty messages all look alike, so for them only the
    // number of entries tells.
    size_t inOrder = 0;
    while (inOrder < entries.size() &&
           entries[inOrder].text == flood.message(static_cast<int>(inOrder)))
        ++inOrder;
    EXPECT_EQ(inOrder, messages) << "lost, repeated or out of order there";
    EXPECT_EQ(entries.size(), messages);
    EXPECT_LE(perTurn.Most(), EntriesPerTurn::kMost) << "one turn of the event loop did too much";
    // Fatal, because the next check dereferences the window.
    ASSERT_NE(FirstChat(contacts), nullptr);
    EXPECT_TRUE(LastLineInView(FirstChat(contacts)->TranscriptView()))
        << "the newest entry is in view";
    ReportReliability(
        "Load",
        "one peer floods " + WithThousands(messages) + " " + flood.what + " as fast as it can",
        WithThousands(inOrder) + " shown in order, none lost or repeated; " +
            WithThousands(static_cast<uint64_t>(entries.size() / seconds)) +
            " messages/s in the test build (sanitizers); at most " +
            std::to_string(perTurn.Most()) + " shown in one turn of the event loop; longest gap " +
            std::to_string(gaps.Longest().count()) + " ms");
}

INSTANTIATE_TEST_SUITE_P(Peers, FloodTest, testing::ValuesIn(kFloods),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
