#pragma once

#include <chrono>
#include <functional>

// Handles events as they arrive and checks the condition after every batch,
// until it holds or the guard time has passed; returns whether it held.
// Nothing polls: between events the thread sleeps.
bool PumpEventsUntil(const std::function<bool()>& condition, std::chrono::milliseconds guard);

// Handles events for this long; the only wake-up of its own is at the end.
void PumpEventsFor(std::chrono::milliseconds duration);
