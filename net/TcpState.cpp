/*
 * Sets and reads kernel options of a TCP socket by its descriptor. LimitConnectTime belongs before
 * the connect is under way and WatchPeer after it is established, as the second undoes the limit
 * of the first. The queries keep no state and ask the kernel at each call.
 */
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

bool Info(qintptr descriptor, tcp_info& info) {
    socklen_t length = sizeof info;
    return descriptor >= 0 &&
           getsockopt(static_cast<int>(descriptor), IPPROTO_TCP, TCP_INFO, &info, &length) == 0;
}

}  // namespace

void LimitConnectTime(qintptr descriptor) {
    // The kernel takes this limit in milliseconds, so 12 seconds become 12000; the keepalive times
    // below are in whole seconds.
    SetTcpOption(static_cast<int>(descriptor), TCP_USER_TIMEOUT,
                 static_cast<int>(std::chrono::milliseconds(kGiveUpAfter).count()));
}

void WatchPeer(qintptr descriptor) {
    const auto socket = static_cast<int>(descriptor);
    const int on = 1;
    setsockopt(socket, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
    SetTcpOption(socket, TCP_KEEPIDLE, static_cast<int>(kQuietBeforeProbes.count()));
    SetTcpOption(socket, TCP_KEEPINTVL, static_cast<int>(kProbeInterval.count()));
    // The probes that fit between the quiet time and giving up: (12 - 5) / 1 = 7.
    SetTcpOption(socket, TCP_KEEPCNT,
                 static_cast<int>((kGiveUpAfter - kQuietBeforeProbes) / kProbeInterval));
    // Zero brings back the system's default timeout.
    SetTcpOption(socket, TCP_USER_TIMEOUT, 0);
}

std::optional<std::chrono::milliseconds> SinceLastAnswer(qintptr descriptor) {
    tcp_info info{};
    if (!Info(descriptor, info)) return std::nullopt;
    return std::chrono::milliseconds(info.tcpi_last_ack_recv);
}

bool IsEstablished(qintptr descriptor) {
    tcp_info info{};
    return Info(descriptor, info) && info.tcpi_state == TCP_ESTABLISHED;
}

std::optional<qint64> UnacknowledgedBytes(qintptr descriptor) {
    int unacknowledged = 0;
    // For a connected socket SIOCOUTQ counts the bytes still in the send queue.
    if (descriptor < 0 || ioctl(static_cast<int>(descriptor), SIOCOUTQ, &unacknowledged) != 0) {
        return std::nullopt;
    }
    return unacknowledged;
}

}  // namespace TcpState
