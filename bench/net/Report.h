#pragma once

#include <chrono>
#include <functional>
#include <string>

// The benchmarks print rows of one table (bench/net.sh prints its head):
// what is measured, Kestrova's figure, the reference's, and how they compare.
void PrintRow(const std::string& measure, const std::string& kestrova, const std::string& reference,
              const std::string& comparison);

// A number with a fixed count of decimals and a unit.
std::string Format(double value, int decimals, const std::string& unit);

// Ends the benchmark with a message when something it needs does not work.
[[noreturn]] void Fail(const std::string& message);

// Runs the event loop until the condition holds; ends the benchmark with the
// failure message when the guard time passes first.
void AwaitOrFail(const std::function<bool()>& condition, const std::string& failure,
                 std::chrono::milliseconds guard);
