#pragma once

#include <utility>

// Calls a handler through a copy of it, so that the handler may destroy the
// object that holds the original.
template <typename Handler, typename... Args>
void CallThroughCopy(const Handler& handler, Args&&... args) {
    if (!handler) return;
    const Handler copy = handler;
    copy(std::forward<Args>(args)...);
}
