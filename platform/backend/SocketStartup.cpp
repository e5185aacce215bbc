#include <sys/socket.h>
#include <unistd.h>

#include "platform/Afx.h"
#include "platform/backend/SocketReserve.h"

// The socket layer can be used when the system gives an IPv4 TCP socket. The
// descriptor limit is raised first, so that peers from many hosts find room,
// and the spare descriptor for the out-of-descriptors case is taken here.
BOOL AfxSocketInit() {
    RaiseDescriptorLimit();
    int probe = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (probe < 0) return FALSE;
    close(probe);
    return EnsureReserveDescriptor() ? TRUE : FALSE;
}

void AfxSocketTerm() {
    ReleaseReserveDescriptor();
}
