#include "net/DescriptorReserve.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QThread>
#include <algorithm>
#include <climits>

namespace DescriptorReserve {
namespace {

int g_spare = -1;
int g_sockets = 0;
int g_otherDescriptors = -1;
int g_reserved = -1;

// Room for the toolkit's worker threads, two descriptors each, and for the
// sound service, the display and the files a window or a sound opens.
constexpr int kFixedReserve = 64;

rlim_t SoftLimit() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return RLIM_INFINITY;
    return limit.rlim_cur;
}

// Under a small limit the whole reserve would leave no room for the
// program's own listening socket: it never takes more than a quarter.
int ReserveFor(rlim_t limit) {
    const int wanted = kFixedReserve + 2 * QThread::idealThreadCount();
    if (limit == RLIM_INFINITY) return wanted;
    return static_cast<int>(std::min<rlim_t>(static_cast<rlim_t>(wanted), limit / 4));
}

void CloseSpare() {
    if (g_spare < 0) return;
    close(g_spare);
    g_spare = -1;
}

}  // namespace

bool HoldSpare() {
    if (g_spare < 0) g_spare = open("/dev/null", O_RDONLY | O_CLOEXEC);
    return g_spare >= 0;
}

// Sized once, for the limit the program runs under, and kept when a part of
// the program lowers the limit for a while.
int Reserved() {
    if (g_reserved < 0) g_reserved = ReserveFor(SoftLimit());
    return g_reserved;
}

int Limit() {
    const rlim_t limit = SoftLimit();
    return limit == RLIM_INFINITY ? -1 : static_cast<int>(std::min<rlim_t>(limit, INT_MAX));
}

int RaiseLimit() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
    g_reserved = ReserveFor(SoftLimit());
    return Limit();
}

bool PrepareForSockets() {
    RaiseLimit();
    const int probe = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (probe < 0) return false;
    close(probe);
    return HoldSpare();
}

void SocketOpened() {
    ++g_sockets;
}

void SocketClosed() {
    --g_sockets;
}

int OpenDescriptors() {
    DIR* directory = opendir("/proc/self/fd");
    if (directory == nullptr) return -1;
    int count = 0;
    while (const dirent* entry = readdir(directory)) count += entry->d_name[0] == '.' ? 0 : 1;
    closedir(directory);
    // The listing's own descriptor was open while it was read.
    return count - 1;
}

// Far from the limit the sockets' own count, and the other descriptors as
// last counted, tell with a margin of another reserve; near it, the system
// is asked.
bool IsFree() {
    const rlim_t limit = SoftLimit();
    if (limit == RLIM_INFINITY) return true;
    const auto reserved = static_cast<rlim_t>(Reserved());
    if (g_otherDescriptors >= 0 &&
        static_cast<rlim_t>(g_sockets + g_otherDescriptors) + 2 * reserved <= limit) {
        return true;
    }
    const int open = OpenDescriptors();
    if (open < 0) return false;
    g_otherDescriptors = open - g_sockets;
    return static_cast<rlim_t>(open) + reserved <= limit;
}

bool DropPendingConnection(int listeningSocket) {
    if (!HoldSpare()) return false;
    CloseSpare();
    const int pending = accept4(listeningSocket, nullptr, nullptr, SOCK_CLOEXEC);
    if (pending >= 0) close(pending);
    HoldSpare();
    return pending >= 0;
}

}  // namespace DescriptorReserve
