/*
 * Turns clock readings, /proc text and getrusage into plain numbers for the benchmarks. The
 * counters are running totals or current levels, so callers read them before and after the work
 * and subtract.
 */
#include "bench/net/Measure.h"

#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "bench/net/Report.h"

namespace {

// Sums the values of the given fields ("VmRSS:") in a /proc status file.
long StatusFields(const std::filesystem::path& statusFile, const std::vector<std::string>& fields) {
    // A file that cannot be opened, such as that of a thread that has just ended, adds 0.
    std::ifstream status(statusFile);
    long sum = 0;
    std::string name;
    long value = 0;
    while (status >> name) {
        // Every word is tried as a name, so values and units of other fields are passed over one
        // by one.
        if (std::find(fields.begin(), fields.end(), name) == fields.end()) continue;
        if (status >> value) sum += value;
    }
    return sum;
}

}  // namespace

double MicrosecondsBetween(Clock::time_point start, Clock::time_point end) {
    return std::chrono::duration<double, std::micro>(end - start).count();
}

double MicrosecondsSince(Clock::time_point start) {
    return MicrosecondsBetween(start, Clock::now());
}

double MillisecondsSince(Clock::time_point start) {
    return MicrosecondsSince(start) / 1000.0;
}

// Takes a copy, so sorting leaves the caller's samples in their order.
double Percentile(std::vector<double> values, double fraction) {
    if (values.empty()) Fail("no values for a percentile");
    std::sort(values.begin(), values.end());
    // With 40 values, 0.5 gives rank 20, the element at index 19. Fraction 0 gives rank 0, which
    // the clamp raises to 1, the smallest value.
    const auto rank = static_cast<size_t>(std::ceil(fraction * static_cast<double>(values.size())));
    return values[std::clamp<size_t>(rank, 1, values.size()) - 1];
}

sockaddr_in LoopbackAddress(int hostNumber, int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl((127u << 24) | static_cast<uint32_t>(hostNumber));
    return address;
}

long ResidentKilobytes() {
    return StatusFields("/proc/self/status", {"VmRSS:"});
}

long ContextSwitches() {
    long sum = 0;
    // There is one directory per living thread; a thread that has ended no longer counts, so the
    // sum can fall between two readings.
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        sum += StatusFields(task.path() / "status",
                            {"voluntary_ctxt_switches:", "nonvoluntary_ctxt_switches:"});
    }
    return sum;
}

double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& time) { return time.tv_sec + time.tv_usec / 1e6; };
    // User and kernel time of all threads together, so work on helper threads is included.
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

int OpenSockets() {
    int sockets = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        // With the error code, a descriptor that closes meanwhile yields an empty path instead of
        // an exception.
        if (std::filesystem::read_symlink(entry.path(), error).native().starts_with("socket:")) {
            ++sockets;
        }
    }
    return sockets;
}

// /proc/net/netstat holds pairs of lines: "TcpExt:" and the field names, then
// "TcpExt:" and their values in the same order.
long ListenOverflows() {
    std::ifstream netstat("/proc/net/netstat");
    std::string names, values;
    // Reads two lines at a time to keep names and values paired; a group with another prefix is
    // skipped whole.
    while (std::getline(netstat, names) && std::getline(netstat, values)) {
        if (!names.starts_with("TcpExt:")) continue;
        std::istringstream nameWords(names), valueWords(values);
        std::string name, value;
        // Both lines advance word by word, so the value is the one in the same column as the name.
        while (nameWords >> name && valueWords >> value) {
            if (name == "ListenOverflows") return std::stol(value);
        }
    }
    return 0;
}
