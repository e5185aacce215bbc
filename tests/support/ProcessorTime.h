#pragma once

#include <sys/resource.h>

#include <chrono>

// The processor time this process has used so far, user and system.
inline std::chrono::milliseconds ProcessorTime() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto ms = [](const timeval& t) { return t.tv_sec * 1000L + t.tv_usec / 1000L; };
    return std::chrono::milliseconds(ms(usage.ru_utime) + ms(usage.ru_stime));
}
