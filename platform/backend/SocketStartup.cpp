#include <sys/socket.h>
#include <unistd.h>

#include "platform/Afx.h"
#include "platform/backend/SocketReserve.h"

// The socket layer can be used when the system gives an IPv4 TCP socket; the
// reserve descriptor for the out-of-descriptors case is taken here as well.
BOOL AfxSocketInit() {
    int probe = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (probe < 0) return FALSE;
    close(probe);
    return EnsureReserveDescriptor() ? TRUE : FALSE;
}

void AfxSocketTerm() {
    ReleaseReserveDescriptor();
}
