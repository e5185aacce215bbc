#include "net/NetworkChanges.h"

#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <net/if.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QHostAddress>
#include <QSocketNotifier>
#include <QtEndian>
#include <cerrno>

namespace {

// Room for the largest report of a link, with all its attributes, several
// times over.
constexpr size_t kReadBytes = 32768;

bool IsRunning(const ifinfomsg& link) {
    return (link.ifi_flags & IFF_UP) != 0 && (link.ifi_flags & IFF_RUNNING) != 0;
}

// The machine's own end of an address report: the local address, which
// differs from the other one on a point-to-point link only.
QString OwnAddressOf(const nlmsghdr& message) {
    const auto* address = static_cast<const ifaddrmsg*>(NLMSG_DATA(&message));
    int length = static_cast<int>(IFA_PAYLOAD(&message));
    QString own;
    for (auto* attribute = IFA_RTA(address); RTA_OK(attribute, length);
         attribute = RTA_NEXT(attribute, length)) {
        const bool local = attribute->rta_type == IFA_LOCAL;
        if ((local || (attribute->rta_type == IFA_ADDRESS && own.isEmpty())) &&
            RTA_PAYLOAD(attribute) == sizeof(quint32)) {
            own = QHostAddress(qFromBigEndian<quint32>(RTA_DATA(attribute))).toString();
            if (local) break;
        }
    }
    return own;
}

}  // namespace

NetworkChanges::NetworkChanges(QObject* parent) : QObject(parent) {
    m_socket = socket(AF_NETLINK, SOCK_RAW | SOCK_NONBLOCK | SOCK_CLOEXEC, NETLINK_ROUTE);
    sockaddr_nl address{};
    address.nl_family = AF_NETLINK;
    address.nl_groups = RTMGRP_LINK | RTMGRP_IPV4_IFADDR;
    socklen_t length = sizeof address;
    if (m_socket < 0 || bind(m_socket, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        if (m_socket >= 0) close(m_socket);
        m_socket = -1;
        return;
    }
    m_portId = address.nl_pid;
    m_notifier = new QSocketNotifier(m_socket, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &NetworkChanges::Read);
    AskForLinks();
}

NetworkChanges::~NetworkChanges() {
    delete m_notifier;
    if (m_socket >= 0) close(m_socket);
}

// The links that run already are learnt from the kernel's answer, so that
// only one that comes up later is reported.
void NetworkChanges::AskForLinks() {
    struct {
        nlmsghdr header;
        rtgenmsg body;
    } request{};
    request.header.nlmsg_len = NLMSG_LENGTH(sizeof request.body);
    request.header.nlmsg_type = RTM_GETLINK;
    request.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
    request.header.nlmsg_seq = 1;
    request.body.rtgen_family = AF_UNSPEC;
    send(m_socket, &request, request.header.nlmsg_len, 0);
}

// Reports that did not fit the socket's buffer are lost (ENOBUFS): the
// network changed in some way, so that counts as a change.
void NetworkChanges::Read() {
    alignas(nlmsghdr) char buffer[kReadBytes];
    for (;;) {
        ssize_t length = recv(m_socket, buffer, sizeof buffer, 0);
        if (length < 0 && errno == ENOBUFS) {
            emit Changed();
            continue;
        }
        if (length <= 0) return;
        for (auto* message = reinterpret_cast<const nlmsghdr*>(buffer); NLMSG_OK(message, length);
             message = NLMSG_NEXT(message, length)) {
            Handle(*message);
        }
    }
}

void NetworkChanges::Handle(const nlmsghdr& message) {
    switch (message.nlmsg_type) {
        case RTM_NEWLINK:
            LinkReported(message);
            break;
        case RTM_DELLINK:
            m_runningLinks.remove(static_cast<const ifinfomsg*>(NLMSG_DATA(&message))->ifi_index);
            break;
        case RTM_NEWADDR:
            emit Changed();
            break;
        case RTM_DELADDR:
            if (const QString address = OwnAddressOf(message); !address.isEmpty()) {
                emit AddressRemoved(address);
            }
            break;
    }
}

// The answer to AskForLinks comes addressed to this socket; the kernel's
// reports of changes do not.
void NetworkChanges::LinkReported(const nlmsghdr& message) {
    const auto& link = *static_cast<const ifinfomsg*>(NLMSG_DATA(&message));
    if (!IsRunning(link)) {
        m_runningLinks.remove(link.ifi_index);
        return;
    }
    const bool cameUp = !m_runningLinks.contains(link.ifi_index);
    m_runningLinks.insert(link.ifi_index);
    if (cameUp && message.nlmsg_pid != m_portId) emit Changed();
}
