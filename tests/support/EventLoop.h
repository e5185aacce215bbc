#pragma once

#include <chrono>
#include <functional>

// Runs the event loop until the condition holds or the guard time has passed;
// returns whether the condition held. The condition is checked whenever the
// loop has handled what arrived, and at least every few milliseconds for
// conditions that other threads change; between events the thread sleeps.
// The guard only ends a wait for what never comes, so it is generous: a busy
// machine may take many times longer than a quiet one.
bool RunEventsUntil(const std::function<bool()>& condition,
                    std::chrono::milliseconds guard = std::chrono::seconds(60));
// Runs the event loop for this long (for checking that something does not
// happen); the only wake-up of its own is at the end.
void RunEventsFor(std::chrono::milliseconds duration);
