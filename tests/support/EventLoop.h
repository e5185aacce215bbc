#pragma once

#include <chrono>
#include <functional>

// Runs the event loop until the condition holds or the guard time has passed.
// Returns whether the condition held.
bool RunEventsUntil(const std::function<bool()>& condition,
                    std::chrono::milliseconds guard = std::chrono::seconds(10));
// Runs the event loop for this long (for checking that something does not happen).
void RunEventsFor(std::chrono::milliseconds duration);
