#include "platform/backend/SocketReserve.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int g_reserveDescriptor = -1;

}  // namespace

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
