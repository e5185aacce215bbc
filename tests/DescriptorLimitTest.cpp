/*
 * Fills the program's file descriptors with a crowd of peers and checks that it lists some, leaves
 * the rest waiting without spinning, and takes new peers once the crowd has gone. The instance and
 * the peers share one process and one thread: sockets are opened and closed directly, and the
 * instance reacts while the test runs the event loop. The limit is in force for the middle phase,
 * between the making of the crowd's sockets and the return of three peers.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "net/ContactList.h"
#include "net/DescriptorReserve.h"
#include "tests/support/DescriptorLimit.h"
#include "tests/support/EventLoop.h"
#include "tests/support/IPv4Address.h"
#include "tests/support/Instances.h"
#include "tests/support/ProcessorTime.h"
#include "tests/support/ReliabilityReport.h"
#include "tests/support/ShownEntries.h"

namespace {

using namespace std::chrono_literals;
using namespace std::string_literals;

constexpr int kCrowd = 40;
// Fewer than the 40 peers, so the descriptors must run out before the crowd is listed in full.
constexpr int kDescriptorsLeft = 8;
constexpr const char* kLimitedInstance = "127.0.0.2";

// Each peer comes from an address of its own, so that only the descriptors,
// not the bound on connections per address, turn peers away.
int StartConnect(int peer, int index, int port) {
    // A blocking connect could stall this thread, which also runs the event loop that accepts the
    // peers.
    fcntl(peer, F_SETFL, O_NONBLOCK);
    const std::string address = "127.0.0." + std::to_string(10 + index);
    sockaddr_in local = IPv4Address(address.c_str(), 0);
    bind(peer, reinterpret_cast<sockaddr*>(&local), sizeof local);
    sockaddr_in instance = IPv4Address(kLimitedInstance, port);
    return connect(peer, reinterpret_cast<sockaddr*>(&instance), sizeof instance);
}

class DescriptorLimitTest : public testing::Test {
  protected:
    DescriptorLimitTest()
        : m_port(FreeLoopbackPort()), m_settings(std::to_string(m_port) + "\n2 2\n127.0.0.\n") {}

    size_t Listed() { return m_instance.Window().Contacts().Count(); }

    // Members are built in this order: the settings text needs the port, and the instance starts
    // last, when the settings are in place.
    int m_port;
    Recorder m_recorder;
    SettingsDirectory m_settings;
    Instance m_instance{kLimitedInstance};
};

TEST_F(DescriptorLimitTest, PeersBeyondTheLimitAreTurnedAwayWithoutABusyLoopAndServedOnceOthersGo) {
    // The peers' sockets are made first, so that the limit holds for the
    // program alone.
    std::vector<int> peers;
    for (int i = 0; i < kCrowd; ++i) peers.push_back(socket(AF_INET, SOCK_STREAM, 0));
    std::chrono::milliseconds busy{};
    size_t listedAtTheLimit = 0;
    {
        DescriptorLimit limit(DescriptorReserve::Reserved() + kDescriptorsLeft);
        for (int i = 0; i < kCrowd; ++i) StartConnect(peers[i], i, m_port);
        // Processor time, unlike elapsed time, hardly grows while the loop sleeps, so a spinning
        // accept would show as close to the full 2 s.
        const std::chrono::milliseconds before = ProcessorTime();
        RunEventsFor(2s);
        busy = ProcessorTime() - before;
        listedAtTheLimit = Listed();
        for (int peer : peers) close(peer);
        // The list has to empty while the limit still holds, before the block ends.
        EXPECT_TRUE(RunEventsUntil([&] { return Listed() == 0; }));
    }
    // With none listed nothing was accepted, and with 40 listed the limit never took hold; either
    // would make the test prove nothing.
    EXPECT_GT(listedAtTheLimit, 0u);
    EXPECT_LT(listedAtTheLimit, static_cast<size_t>(kCrowd));
    EXPECT_LT(busy, 1s) << "the program spins while it cannot accept";

    std::vector<int> returning;
    for (int i = 0; i < 3; ++i) {
        returning.push_back(socket(AF_INET, SOCK_STREAM, 0));
        StartConnect(returning.back(), kCrowd + i, m_port);
    }
    ASSERT_TRUE(RunEventsUntil([&] { return Listed() == returning.size(); }));
    // The zero byte ends the message and is sent with it, 11 bytes in all. MSG_NOSIGNAL turns a
    // lost connection into a failed check instead of a signal that ends the test program.
    const std::string message = "back again"s + '\0';
    EXPECT_EQ(send(returning[0], message.data(), message.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(message.size()));
    const bool shown =
        RunEventsUntil([&] { return ShownEntryCount(FirstChat(m_instance.Window())) == 1; });
    EXPECT_TRUE(shown);
    for (int peer : returning) close(peer);

    ReportReliability(
        "Fault",
        std::to_string(kCrowd) + " peers connect while the program has " +
            std::to_string(kDescriptorsLeft) +
            " file descriptors left above the reserve it keeps for itself",
        std::to_string(listedAtTheLimit) + " listed, the rest not taken; " +
            std::to_string(busy.count()) + " ms of processor time in those 2 s (no busy loop); " +
            "once they left, 3 new peers were listed" +
            (shown ? " and a message of theirs shown" : " but their message NOT shown"));
}

}  // namespace
