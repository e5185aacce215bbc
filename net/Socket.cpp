#include "net/Socket.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QTimer>
#include <cerrno>

#include "net/CallThroughCopy.h"
#include "net/DescriptorReserve.h"

namespace {

int g_opensBeforeFailure = -1;

// Out of descriptors without a spare to make room: accept notifications rest
// for this long, so that the still-waiting connection cannot keep us busy.
constexpr std::chrono::milliseconds kAcceptPause(250);

std::error_code Error(int errnoValue) {
    return {errnoValue, std::generic_category()};
}

bool OpenFailsForTesting() {
    if (g_opensBeforeFailure < 0) return false;
    if (g_opensBeforeFailure == 0) return true;
    --g_opensBeforeFailure;
    return false;
}

bool ResolveIPv4(const std::string& host, in_addr& address) {
    if (inet_aton(host.c_str(), &address) != 0) return true;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* results = nullptr;
    if (getaddrinfo(host.c_str(), nullptr, &hints, &results) != 0) return false;
    address = reinterpret_cast<const sockaddr_in*>(results->ai_addr)->sin_addr;
    freeaddrinfo(results);
    return true;
}

sockaddr_in IPv4(in_addr address, std::uint16_t port) {
    sockaddr_in endpoint{};
    endpoint.sin_family = AF_INET;
    endpoint.sin_port = htons(port);
    endpoint.sin_addr = address;
    return endpoint;
}

bool ReuseAddress(int descriptor) {
    int reuse = 1;
    return setsockopt(descriptor, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse) == 0;
}

// Outcomes of a connect that the system knows before returning. They are
// reported like any other outcome, through connected.
bool IsImmediateOutcome(int errnoValue) {
    switch (errnoValue) {
        case ECONNREFUSED:
        case ENETUNREACH:
        case EHOSTUNREACH:
        case ENETDOWN:
        case EHOSTDOWN:
        case ETIMEDOUT:
        case ECONNRESET:
        case EACCES:
        case EPERM:
            return true;
        default:
            return false;
    }
}

// The notifier may be emitting right now (its handler closed the socket), so
// it is only cut off here and deleted once the event loop is back.
void Retire(QSocketNotifier* notifier) {
    if (notifier == nullptr) return;
    notifier->setEnabled(false);
    QObject::disconnect(notifier, nullptr, nullptr, nullptr);
    notifier->deleteLater();
}

}  // namespace

Socket::Socket() = default;

Socket::Socket(Events events) : m_events(std::move(events)) {}

Socket::~Socket() {
    Close();
}

void Socket::FailOpenAfterForTesting(int opens) {
    g_opensBeforeFailure = opens;
}

void Socket::Adopt(int descriptor, State state) {
    DescriptorReserve::SocketOpened();
    m_descriptor = descriptor;
    m_life = std::make_shared<char>();
    SetState(state);
}

// SO_REUSEADDR is set only where a restart needs it: on a fixed port before
// the bind, and on a listening socket, whose accepted connections take it
// over. A socket on any free port that only connects goes without the call.
std::error_code Socket::Open(const std::string& address, std::uint16_t port) {
    in_addr local{htonl(INADDR_ANY)};
    if (IsOpen() || (!address.empty() && inet_aton(address.c_str(), &local) == 0)) {
        return Error(EINVAL);
    }
    if (OpenFailsForTesting()) return Error(EMFILE);
    DescriptorReserve::HoldSpare();
    const int descriptor = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (descriptor < 0) return Error(errno);
    if (!DescriptorReserve::IsFree()) {
        close(descriptor);
        return Error(EMFILE);
    }
    const sockaddr_in endpoint = IPv4(local, port);
    if ((port != 0 && !ReuseAddress(descriptor)) ||
        bind(descriptor, reinterpret_cast<const sockaddr*>(&endpoint), sizeof endpoint) != 0) {
        const int failure = errno;
        close(descriptor);
        return Error(failure);
    }
    Adopt(descriptor, State::Bound);
    return {};
}

std::error_code Socket::Listen(int backlog) {
    if (m_state != State::Bound) return Error(EINVAL);
    if (!ReuseAddress(m_descriptor) || listen(m_descriptor, backlog) != 0) return Error(errno);
    SetState(State::Listening);
    return {};
}

std::error_code Socket::Connect(const std::string& host, std::uint16_t port) {
    in_addr address{};
    if (m_state != State::Bound || !ResolveIPv4(host, address)) return Error(EINVAL);
    const sockaddr_in target = IPv4(address, port);
    if (connect(m_descriptor, reinterpret_cast<const sockaddr*>(&target), sizeof target) == 0 ||
        errno == EINPROGRESS) {
        SetState(State::Connecting);
    } else if (IsImmediateOutcome(errno)) {
        m_state = State::Connecting;
        Later(std::chrono::milliseconds(0), [this, error = Error(errno)] { FinishConnect(error); });
    } else {
        return Error(errno);
    }
    return {};
}

std::error_code Socket::Accept(Socket& connection) {
    if (m_state != State::Listening || connection.IsOpen()) return Error(EINVAL);
    const int descriptor = accept4(m_descriptor, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    const int acceptErrno = errno;
    if (descriptor < 0 && (acceptErrno == EMFILE || acceptErrno == ENFILE)) {
        if (DescriptorReserve::DropPendingConnection(m_descriptor)) {
            EnableRead(true);
        } else {
            EnableRead(false);
            Later(kAcceptPause, [this] { EnableRead(true); });
        }
        return Error(EMFILE);
    }
    EnableRead(true);
    if (descriptor < 0) return Error(acceptErrno);
    if (!DescriptorReserve::IsFree()) {
        close(descriptor);
        return Error(EMFILE);
    }
    DescriptorReserve::HoldSpare();
    connection.Adopt(descriptor, State::Connected);
    return {};
}

std::ptrdiff_t Socket::Receive(char* buffer, std::size_t length) {
    if (!IsOpen()) return -1;
    const ssize_t received = recv(m_descriptor, buffer, length, 0);
    if (m_state == State::Connected) EnableRead(true);
    return received;
}

std::ptrdiff_t Socket::Send(const char* data, std::size_t length) {
    if (!IsOpen()) return -1;
    const ssize_t sent = send(m_descriptor, data, length, MSG_NOSIGNAL);
    const bool full = sent < 0 ? (errno == EAGAIN || errno == EWOULDBLOCK)
                               : static_cast<std::size_t>(sent) < length;
    if (full && m_state == State::Connected) EnableWrite(true);
    return sent;
}

void Socket::Close() {
    Retire(m_read);
    Retire(m_write);
    m_life.reset();
    m_state = State::Closed;
    if (!IsOpen()) return;
    close(m_descriptor);
    DescriptorReserve::SocketClosed();
    m_descriptor = -1;
}

std::string Socket::PeerAddress() const {
    sockaddr_in name{};
    socklen_t length = sizeof name;
    if (getpeername(m_descriptor, reinterpret_cast<sockaddr*>(&name), &length) != 0) return {};
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &name.sin_addr, text, sizeof text);
    return text;
}

std::uint16_t Socket::LocalPort() const {
    sockaddr_in name{};
    socklen_t length = sizeof name;
    if (getsockname(m_descriptor, reinterpret_cast<sockaddr*>(&name), &length) != 0) return 0;
    return ntohs(name.sin_port);
}

bool Socket::IsClosedByPeer() const {
    tcp_info info{};
    socklen_t length = sizeof info;
    if (getsockopt(m_descriptor, IPPROTO_TCP, TCP_INFO, &info, &length) != 0) return true;
    return info.tcpi_state != TCP_ESTABLISHED;
}

void Socket::SetState(State state) {
    m_state = state;
    EnableRead(state == State::Listening || state == State::Connected);
    EnableWrite(state == State::Connecting);
}

void Socket::EnableRead(bool enable) {
    Enable(m_read, enable, QSocketNotifier::Read);
}

void Socket::EnableWrite(bool enable) {
    Enable(m_write, enable, QSocketNotifier::Write);
}

void Socket::Enable(QPointer<QSocketNotifier>& notifier, bool enable, QSocketNotifier::Type type) {
    if (notifier.isNull()) {
        if (!enable) return;
        // A child of the application object, which deletes it if it goes first.
        notifier = new QSocketNotifier(type, QCoreApplication::instance());
        notifier->setSocket(m_descriptor);
        QObject::connect(notifier, &QSocketNotifier::activated, notifier, [this, type] {
            type == QSocketNotifier::Read ? OnReadable() : OnWritable();
        });
    }
    notifier->setEnabled(enable);
}

void Socket::Later(std::chrono::milliseconds delay, std::function<void()> fn) {
    QTimer::singleShot(delay, QCoreApplication::instance(),
                       [life = std::weak_ptr<char>(m_life), fn = std::move(fn)] {
                           if (!life.expired()) fn();
                       });
}

void Socket::OnReadable() {
    EnableRead(false);
    if (m_state == State::Listening) {
        CallThroughCopy(m_events.acceptable);
    } else if (m_state == State::Connected) {
        ReadConnected();
    }
}

// A peek tells data from the peer's close: the close is reported only once
// every byte before it has been read.
void Socket::ReadConnected() {
    char byte = 0;
    const ssize_t peeked = recv(m_descriptor, &byte, 1, MSG_PEEK);
    if (peeked > 0) {
        CallThroughCopy(m_events.readable);
        return;
    }
    if (peeked < 0 && (errno == EAGAIN || errno == EINTR)) {
        EnableRead(true);
        return;
    }
    const std::error_code error = peeked == 0 ? std::error_code() : Error(errno);
    SetState(State::Ended);
    CallThroughCopy(m_events.closed, error);
}

void Socket::OnWritable() {
    EnableWrite(false);
    if (m_state == State::Connecting) {
        int error = 0;
        socklen_t length = sizeof error;
        if (getsockopt(m_descriptor, SOL_SOCKET, SO_ERROR, &error, &length) != 0) error = errno;
        FinishConnect(error == 0 ? std::error_code() : Error(error));
    } else if (m_state == State::Connected) {
        CallThroughCopy(m_events.writable);
    }
}

void Socket::FinishConnect(std::error_code error) {
    if (m_state != State::Connecting) return;
    SetState(error ? State::Ended : State::Connected);
    CallThroughCopy(m_events.connected, error);
}
