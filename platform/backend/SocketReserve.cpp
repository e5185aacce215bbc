#include "platform/backend/SocketReserve.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QThread>

namespace {

int g_reserveDescriptor = -1;
int g_sockets = 0;
int g_otherDescriptors = -1;

// Room for the toolkit's worker threads, two descriptors each, and for the
// sound service, the display and the files a window or a sound opens.
constexpr int kFixedReserve = 64;

rlim_t SoftLimit() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return RLIM_INFINITY;
    return limit.rlim_cur;
}

}  // namespace

int ReservedDescriptors() {
    static const int reserved = kFixedReserve + 2 * QThread::idealThreadCount();
    return reserved;
}

void RaiseDescriptorLimit() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= limit.rlim_max) return;
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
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

// Far from the limit the layer's own count, and the other descriptors as last
// counted, tell with a margin of another reserve; near it, the system is asked.
bool ReserveIsFree() {
    const rlim_t limit = SoftLimit();
    if (limit == RLIM_INFINITY) return true;
    const auto reserved = static_cast<rlim_t>(ReservedDescriptors());
    if (g_otherDescriptors >= 0 &&
        static_cast<rlim_t>(g_sockets + g_otherDescriptors) + 2 * reserved <= limit) {
        return true;
    }
    const int open = OpenDescriptors();
    if (open < 0) return false;
    g_otherDescriptors = open - g_sockets;
    return static_cast<rlim_t>(open) + reserved <= limit;
}

bool EnsureReserveDescriptor() {
    if (g_reserveDescriptor < 0) g_reserveDescriptor = open("/dev/null", O_RDONLY | O_CLOEXEC);
    return g_reserveDescriptor >= 0;
}

void ReleaseReserveDescriptor() {
    if (g_reserveDescriptor < 0) return;
    close(g_reserveDescriptor);
    g_reserveDescriptor = -1;
}

bool DropPendingConnection(int listeningSocket) {
    if (!EnsureReserveDescriptor()) return false;
    ReleaseReserveDescriptor();
    int pending = accept4(listeningSocket, nullptr, nullptr, SOCK_CLOEXEC);
    if (pending >= 0) close(pending);
    EnsureReserveDescriptor();
    return pending >= 0;
}
