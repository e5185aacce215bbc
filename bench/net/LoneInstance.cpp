/*
 * Starts a single instance and returns from the constructor only when its scan is over and later
 * events have been handled.
 */
#include "bench/net/LoneInstance.h"

#include <chrono>
#include <string>

#include "bench/net/Report.h"
#include "tests/support/EventLoop.h"

namespace {

constexpr auto kScanGuard = std::chrono::seconds(5);
constexpr auto kSettle = std::chrono::milliseconds(300);

}  // namespace

// The members depend on their declaration order: port 5000 gives the settings "5000 2 2 127.0.0.",
// which must exist before the instance starts.
LoneInstance::LoneInstance()
    : port(FreeLoopbackPort()),
      directory(std::to_string(port) + " " + std::to_string(kHost) + " " + std::to_string(kHost) +
                " 127.0.0.\n"),
      instance("127.0.0." + std::to_string(kHost)) {
    AwaitOrFail([&] { return instance.HasScanned(); }, "the scan did not run", kScanGuard);
    RunEventsFor(kSettle);
}
