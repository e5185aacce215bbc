// An idle instance with 100 connections: CPU time and context switches over
// ten seconds, beside the same ten seconds of a bare event loop in this
// process before the instance starts (the goal: nothing wakes the instance).
// Then the resident memory that each connection and each open chat window
// adds. The peers are plain sockets of this process, each bound to a
// loopback address of its own, so every connection has its own peer address.

#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "bench/net/BenchApp.h"
#include "bench/net/LoneInstance.h"
#include "bench/net/Measure.h"
#include "bench/net/Report.h"
#include "tests/support/EventLoop.h"

namespace {

constexpr int kConnections = 100;
constexpr int kChatWindows = 20;
constexpr int kFirstPeerHost = 10;
constexpr auto kIdle = std::chrono::seconds(10);
constexpr auto kGuard = std::chrono::seconds(5);
constexpr auto kSettle = std::chrono::milliseconds(300);

struct Idle {
    double cpuSeconds = 0;
    long contextSwitches = 0;
};

Idle MeasureIdle() {
    const double cpuBefore = CpuSeconds();
    const long switchesBefore = ContextSwitches();
    RunEventsFor(kIdle);
    return {CpuSeconds() - cpuBefore, ContextSwitches() - switchesBefore};
}

// Connects one peer at a time, each listed before the next connects.
std::vector<int> ConnectPeers(Instance& instance, int port) {
    std::vector<int> peers;
    for (int i = 0; i < kConnections; ++i) {
        const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        const sockaddr_in own = LoopbackAddress(kFirstPeerHost + i, 0);
        const sockaddr_in target = LoopbackAddress(LoneInstance::kHost, port);
        if (bind(fd, reinterpret_cast<const sockaddr*>(&own), sizeof own) != 0) Fail("bind failed");
        connect(fd, reinterpret_cast<const sockaddr*>(&target), sizeof target);
        peers.push_back(fd);
        AwaitOrFail([&] { return instance.Window().Contacts().Count() == peers.size(); },
                    "a peer was not listed", kGuard);
    }
    return peers;
}

double KilobytesPerOpenChat(Instance& instance) {
    const long before = ResidentKilobytes();
    for (int i = 0; i < kChatWindows; ++i) {
        instance.Window().OpenChatAt(i);
    }
    RunEventsFor(kSettle);
    return static_cast<double>(ResidentKilobytes() - before) / kChatWindows;
}

void PrintIdle(const Idle& instance, const Idle& bare) {
    PrintRow("Idle instance with 100 connections, CPU time over 10 s",
             Format(instance.cpuSeconds, 4, "s"),
             "bare event loop " + Format(bare.cpuSeconds, 4, "s"),
             "difference " + Format(instance.cpuSeconds - bare.cpuSeconds, 4, "s"));
    PrintRow("Idle instance with 100 connections, context switches over 10 s",
             std::to_string(instance.contextSwitches),
             "bare event loop " + std::to_string(bare.contextSwitches),
             "difference " + std::to_string(instance.contextSwitches - bare.contextSwitches));
}

}  // namespace

int main(int argc, char** argv) {
    BenchApp app(argc, argv);
    const Idle bare = MeasureIdle();
    LoneInstance lone;

    const long before = ResidentKilobytes();
    const std::vector<int> peers = ConnectPeers(lone.instance, lone.port);
    RunEventsFor(kSettle);
    const double perConnection = static_cast<double>(ResidentKilobytes() - before) / kConnections;

    PrintIdle(MeasureIdle(), bare);
    PrintRow("Resident memory per connection (VmRSS over 100)", Format(perConnection, 1, "kB"), "",
             "");
    PrintRow("Resident memory per open chat window (VmRSS over 20)",
             Format(KilobytesPerOpenChat(lone.instance), 1, "kB"), "", "");
    for (int fd : peers) close(fd);
}
