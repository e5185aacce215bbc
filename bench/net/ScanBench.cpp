// The discovery scan's pass over the host numbers 1 to 254 on loopback,
// where nobody listens on the port, beside its physical reference: a plain
// loop of socket() and non-blocking connect() over the same 253 targets (the
// scan skips its own address, 127.0.0.1). Both are also timed until every
// connect has its outcome and its socket is closed again.

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <vector>

#include "bench/net/BenchApp.h"
#include "bench/net/Measure.h"
#include "bench/net/Report.h"
#include "net/DiscoveryScan.h"
#include "tests/support/EventLoop.h"
#include "tests/support/Instances.h"
#include "ui/ContactWindow.h"

namespace {

constexpr int kRounds = 20;
constexpr int kFirstHost = 1;
constexpr int kLastHost = 254;
constexpr int kOwnHost = 1;
constexpr auto kGuard = std::chrono::seconds(10);

struct Round {
    double passMs = 0;
    double settledMs = 0;
};

DiscoveryScan::Range ScanRange(int port) {
    return {"127.0.0.", kFirstHost, kLastHost, port};
}

// The contact list destroys the scan's connections as their outcomes arrive;
// the scan has settled when their sockets are all closed.
Round ScanRound(ContactWindow& contacts, const DiscoveryScan::Range& range) {
    const int socketsBefore = OpenSockets();
    DiscoveryScan scan(contacts.Contacts());
    const auto start = Clock::now();
    if (!scan.Run(range, "127.0.0.1", {"127.0.0.1"}, DiscoveryScan::Pass::First)) {
        Fail("a socket could not be made");
    }
    Round round{MillisecondsSince(start), 0};
    AwaitOrFail([&] { return OpenSockets() == socketsBefore; },
                "the scan's connects did not all end", kGuard);
    round.settledMs = MillisecondsSince(start);
    return round;
}

void AwaitOutcomes(const std::vector<int>& sockets) {
    std::vector<pollfd> pending;
    for (int fd : sockets) pending.push_back({fd, POLLOUT, 0});
    while (!pending.empty()) {
        if (poll(pending.data(), pending.size(), 10000) <= 0) Fail("plain connects did not end");
        std::erase_if(pending, [](const pollfd& entry) { return entry.revents != 0; });
    }
}

Round PlainRound(int port) {
    const auto start = Clock::now();
    std::vector<int> sockets;
    for (int host = kFirstHost; host <= kLastHost; ++host) {
        if (host == kOwnHost) continue;
        const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        const sockaddr_in target = LoopbackAddress(host, port);
        connect(fd, reinterpret_cast<const sockaddr*>(&target), sizeof target);
        sockets.push_back(fd);
    }
    Round round{MillisecondsSince(start), 0};
    AwaitOutcomes(sockets);
    for (int fd : sockets) close(fd);
    round.settledMs = MillisecondsSince(start);
    return round;
}

void PrintComparison(const std::string& measure, const std::vector<double>& kestrova,
                     const std::vector<double>& plain) {
    const double kestrovaMedian = Percentile(kestrova, 0.5);
    const double plainMedian = Percentile(plain, 0.5);
    PrintRow(measure, "median " + Format(kestrovaMedian, 2, "ms"),
             "plain loop " + Format(plainMedian, 2, "ms"),
             "ratio " + Format(kestrovaMedian / plainMedian, 1, ""));
}

}  // namespace

int main(int argc, char** argv) {
    BenchApp app(argc, argv);
    const DiscoveryScan::Range range = ScanRange(FreeLoopbackPort());
    ContactWindow contacts{TestDesktop()};
    // A first round of each, not counted, makes the one-time set-up of both.
    ScanRound(contacts, range);
    PlainRound(range.port);
    std::vector<double> scanPass, scanSettled, plainPass, plainSettled;
    for (int i = 0; i < kRounds; ++i) {
        const Round scan = ScanRound(contacts, range);
        const Round plain = PlainRound(range.port);
        scanPass.push_back(scan.passMs);
        scanSettled.push_back(scan.settledMs);
        plainPass.push_back(plain.passMs);
        plainSettled.push_back(plain.settledMs);
    }
    PrintComparison("Scan pass, 253 connects on loopback, nobody listening", scanPass, plainPass);
    PrintComparison("Scan until every connect has ended and is closed", scanSettled, plainSettled);
    return 0;
}
