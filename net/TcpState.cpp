#include "net/TcpState.h"

#include <linux/sockios.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

namespace TcpState {

namespace {

void SetTcpOption(int descriptor, int option, int value) {
    setsockopt(descriptor, IPPROTO_TCP, option, &value, sizeof value);
}

}  // namespace

void WatchPeer(qintptr descriptor) {
    const auto socket = static_cast<int>(descriptor);
    const int on = 1;
    setsockopt(socket, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
    SetTcpOption(socket, TCP_KEEPIDLE, static_cast<int>(kQuietBeforeProbes.count()));
    SetTcpOption(socket, TCP_KEEPINTVL, static_cast<int>(kProbeInterval.count()));
    SetTcpOption(socket, TCP_KEEPCNT, static_cast<int>(kGiveUpAfter / kProbeInterval));
    SetTcpOption(socket, TCP_USER_TIMEOUT,
                 static_cast<int>(std::chrono::milliseconds(kGiveUpAfter).count()));
}

bool IsEstablished(qintptr descriptor) {
    tcp_info info{};
    socklen_t length = sizeof info;
    if (descriptor < 0 ||
        getsockopt(static_cast<int>(descriptor), IPPROTO_TCP, TCP_INFO, &info, &length) != 0) {
        return false;
    }
    return info.tcpi_state == TCP_ESTABLISHED;
}

std::optional<qint64> UnacknowledgedBytes(qintptr descriptor) {
    int unacknowledged = 0;
    if (descriptor < 0 || ioctl(static_cast<int>(descriptor), SIOCOUTQ, &unacknowledged) != 0) {
        return std::nullopt;
    }
    return unacknowledged;
}

}  // namespace TcpState
