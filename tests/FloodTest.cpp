#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "chat/ChatDlg.h"
#include "tests/support/EventLoop.h"
#include "tests/support/Instances.h"
#include "tests/support/LoopGapMeter.h"
#include "tests/support/RawPeer.h"
#include "tests/support/ReliabilityReport.h"
#include "tests/support/ShownEntries.h"
#include "ui/KestrovaDlg.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr int kMessages = 10000;

std::string FloodMessage(int number) {
    return "flood " + std::to_string(number);
}

std::vector<ShownEntry> Entries(CKestrovaDlg& contacts) {
    const auto& chats = contacts.Chats().Chats();
    return chats.empty() ? std::vector<ShownEntry>() : ShownEntries(*chats.front());
}

TEST(FloodTest, EveryMessageOfAFloodIsShownInOrderAndTheProgramStaysResponsive) {
    Recorder recorder;
    CKestrovaDlg contacts;
    RawPeer peer(contacts);
    LoopGapMeter gaps;

    const Clock::time_point start = Clock::now();
    bool written = true;
    std::thread flooder([&] {
        for (int i = 0; i < kMessages; ++i) written = peer.Write(FloodMessage(i) + '\0') && written;
    });
    const bool allShown =
        RunEventsUntil([&] { return Entries(contacts).size() >= kMessages; }, 300s);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    flooder.join();

    EXPECT_TRUE(written);
    EXPECT_TRUE(allShown);
    const std::vector<ShownEntry> entries = Entries(contacts);
    size_t inOrder = 0;
    while (inOrder < entries.size() &&
           entries[inOrder].text == FloodMessage(static_cast<int>(inOrder)))
        ++inOrder;
    EXPECT_EQ(inOrder, static_cast<size_t>(kMessages)) << "lost, repeated or out of order there";
    EXPECT_EQ(entries.size(), static_cast<size_t>(kMessages));
    EXPECT_LT(gaps.Longest(), 1s) << "the program stopped responding";
    ReportReliability(
        "Load", "one peer floods " + WithThousands(kMessages) + " short messages as fast as it can",
        WithThousands(inOrder) + " shown in order, none lost or repeated; " +
            WithThousands(static_cast<uint64_t>(entries.size() / seconds)) +
            " messages/s in the test build (sanitizers); longest event-loop gap " +
            std::to_string(gaps.Longest().count()) + " ms");
}

}  // namespace
