// Discovery: eight instances in one process, on 127.0.0.2 to 127.0.0.9, all
// scanning the range 2 to 9, are started together; measured is the time from
// the first start until every instance lists every other one. Its physical
// reference is the one-second timer after which each instance scans. All
// instances share one thread here, so their listening sockets accept only
// after all the scans have run, and 7 connects meet each listening queue at
// once; a connect that a full queue turns away is retried by TCP a second
// later. The count of such overflows is shown with the figures.

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bench/net/BenchApp.h"
#include "bench/net/Measure.h"
#include "bench/net/Report.h"
#include "tests/support/EventLoop.h"
#include "tests/support/Instances.h"
#include "ui/Sounds.h"

namespace {

constexpr int kRounds = 10;
constexpr int kFirstHost = 2;
constexpr int kLastHost = 9;
constexpr double kTimerMs = 1000;

using Instances = std::vector<std::unique_ptr<Instance>>;

bool EveryoneListsEveryoneElse(const Instances& instances) {
    return std::all_of(instances.begin(), instances.end(), [&](const auto& instance) {
        return std::all_of(instances.begin(), instances.end(), [&](const auto& other) {
            return other == instance || instance->ConnectionTo(other->m_address) != nullptr;
        });
    });
}

// Every listing plays "newClient.wav"; the round ends at the one after which
// everyone lists everyone else.
double DiscoveryRound() {
    SettingsDirectory directory(std::to_string(FreeLoopbackPort()) + " " +
                                std::to_string(kFirstHost) + " " + std::to_string(kLastHost) +
                                " 127.0.0.\n");
    Instances instances;
    std::optional<double> doneMs;
    const auto start = Clock::now();
    SendSoundsTo([&](const QString&) {
        if (!doneMs && instances.size() == kLastHost - kFirstHost + 1 &&
            EveryoneListsEveryoneElse(instances)) {
            doneMs = MillisecondsSince(start);
        }
    });
    for (int host = kFirstHost; host <= kLastHost; ++host) {
        instances.push_back(std::make_unique<Instance>("127.0.0." + std::to_string(host)));
    }
    AwaitOrFail([&] { return doneMs.has_value(); },
                "the instances did not all find each other within 10 s", std::chrono::seconds(10));
    SendSoundsTo([](const QString&) {});
    return *doneMs;
}

}  // namespace

int main(int argc, char** argv) {
    BenchApp app(argc, argv);
    const long overflowsBefore = ListenOverflows();
    std::vector<double> rounds;
    for (int i = 0; i < kRounds; ++i) rounds.push_back(DiscoveryRound());
    const long overflows = ListenOverflows() - overflowsBefore;
    const double median = Percentile(rounds, 0.5);
    PrintRow("Discovery, 8 instances started together, until each lists all others",
             "median " + Format(median, 1, "ms") + " (best " +
                 Format(Percentile(rounds, 0.0), 1, "ms") + ", worst " +
                 Format(Percentile(rounds, 1.0), 1, "ms") + ")",
             "scan timer " + Format(kTimerMs, 0, "ms"),
             "difference " + Format(median - kTimerMs, 1, "ms") + "; " + std::to_string(overflows) +
                 " listen-queue overflows in " + std::to_string(kRounds) + " rounds");
}
