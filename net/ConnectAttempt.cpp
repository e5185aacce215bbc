#include "net/ConnectAttempt.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QHostAddress>
#include <QHostInfo>
#include <QSocketNotifier>
#include <algorithm>
#include <array>
#include <cerrno>
#include <utility>

namespace {

// Outcomes of a connect that the system knows before it returns; any other
// failure means the connect was not started at all.
bool IsOutcome(int error) {
    constexpr std::array kOutcomes{ECONNREFUSED, ENETUNREACH, EHOSTUNREACH, ENETDOWN, EHOSTDOWN,
                                   ETIMEDOUT,    ECONNRESET,  EACCES,       EPERM};
    return std::find(kOutcomes.begin(), kOutcomes.end(), error) != kOutcomes.end();
}

}  // namespace

ConnectAttempt::ConnectAttempt(int descriptor, const QString& host, quint16 port, QObject* parent)
    : QObject(parent), m_descriptor(descriptor), m_port(port) {
    const QHostAddress address(host);
    if (address.protocol() == QAbstractSocket::IPv4Protocol) {
        ConnectTo(address.toIPv4Address());
    } else {
        QHostInfo::lookupHost(host, this, &ConnectAttempt::OnLookedUp);
    }
}

ConnectAttempt::~ConnectAttempt() {
    if (m_descriptor >= 0) ::close(m_descriptor);
}

int ConnectAttempt::TakeDescriptor() {
    return std::exchange(m_descriptor, -1);
}

void ConnectAttempt::OnLookedUp(const QHostInfo& info) {
    const QList<QHostAddress> addresses = info.addresses();
    const auto ipv4 = std::find_if(addresses.begin(), addresses.end(), [](const QHostAddress& a) {
        return a.protocol() == QAbstractSocket::IPv4Protocol;
    });
    if (ipv4 == addresses.end()) {
        emit Failed(false);
        return;
    }
    ConnectTo(ipv4->toIPv4Address());
}

// A failure known at once is reported from the event loop too.
void ConnectAttempt::ConnectTo(quint32 address) {
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_port = htons(m_port);
    target.sin_addr.s_addr = htonl(address);
    if (::connect(m_descriptor, reinterpret_cast<const sockaddr*>(&target), sizeof target) != 0 &&
        errno != EINPROGRESS) {
        const bool started = IsOutcome(errno);
        QMetaObject::invokeMethod(
            this, [this, started] { emit Failed(started); }, Qt::QueuedConnection);
        return;
    }
    m_notifier = new QSocketNotifier(m_descriptor, QSocketNotifier::Write, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &ConnectAttempt::OnWritable);
}

void ConnectAttempt::OnWritable() {
    m_notifier->setEnabled(false);
    int error = 0;
    socklen_t length = sizeof error;
    if (getsockopt(m_descriptor, SOL_SOCKET, SO_ERROR, &error, &length) != 0) error = errno;
    if (error == 0) {
        emit Connected();
    } else {
        emit Failed(true);
    }
}
