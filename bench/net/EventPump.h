#pragma once

#include <chrono>
#include <functional>
#include <string>

// Handles events as they arrive and checks the condition after every batch,
// until it holds or the guard time has passed; returns whether it held.
// Nothing polls: between events the thread sleeps.
bool PumpEventsUntil(const std::function<bool()>& condition, std::chrono::milliseconds guard);

// The same, but ends the benchmark with the failure message when the guard
// time passes before the condition holds.
void AwaitOrFail(const std::function<bool()>& condition, const std::string& failure,
                 std::chrono::milliseconds guard);

// Handles events for this long; the only wake-up of its own is at the end.
void PumpEventsFor(std::chrono::milliseconds duration);
