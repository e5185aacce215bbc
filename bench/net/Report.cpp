/*
 * Formats and prints the benchmarks' results, and ends the process when a wait or a setup step
 * fails.
 */
#include "bench/net/Report.h"

#include <cstdio>
#include <cstdlib>

#include "tests/support/EventLoop.h"

void PrintRow(const std::string& measure, const std::string& kestrova, const std::string& reference,
              const std::string& comparison) {
    std::printf("| %s | %s | %s | %s |\n", measure.c_str(), kestrova.c_str(), reference.c_str(),
                comparison.c_str());
    // Shows each row at once even when the output goes to a pipe or file.
    std::fflush(stdout);
}

std::string Format(double value, int decimals, const std::string& unit) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    // 12.34 with one decimal and "ms" gives "12.3 ms"; an empty unit, as for ratios, adds no
    // trailing space.
    return unit.empty() ? text : std::string(text) + " " + unit;
}

void Fail(const std::string& message) {
    std::fprintf(stderr, "benchmark failed: %s\n", message.c_str());
    // exit does not unwind the stack, so the destructors of the callers' local objects do not run.
    std::exit(1);
}

void AwaitOrFail(const std::function<bool()>& condition, const std::string& failure,
                 std::chrono::milliseconds guard) {
    if (!RunEventsUntil(condition, guard)) Fail(failure);
}
