/*
 * Runs one TCP descriptor through a state machine: Open binds it, Listen or Connect takes it on
 * from there, and Accept fills a second, unopened Socket that starts as Connected. The state
 * decides which notifier is armed and which handler a readiness report leads to. A notifier goes
 * off when it fires, so Accept, Receive and Send arm it again as needed. Each descriptor a Socket
 * takes over or closes is counted with DescriptorReserve, which can also make Open and Accept give
 * a new one back.
 */
#include "net/Socket.h"

#include <arpa/inet.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>

#include "net/CallThroughCopy.h"
#include "net/DescriptorReserve.h"
#include "net/Ipv4.h"
#include "net/Readiness.h"

namespace {

// Shared by all sockets. Negative is off, zero fails each Open that passes its argument check, and
// a positive count runs down first: with 2, two such calls go on and the third fails.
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

bool ReuseAddress(int descriptor) {
    int reuse = 1;
    return setsockopt(descriptor, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse) == 0;
}

// Outcomes of a connect that the system knows before returning. They are
// reported like any other outcome, through connected.
bool IsImmediateOutcome(int errnoValue) {
    constexpr std::array kOutcomes{ECONNREFUSED, ENETUNREACH, EHOSTUNREACH, ENETDOWN, EHOSTDOWN,
                                   ETIMEDOUT,    ECONNRESET,  EACCES,       EPERM};
    return std::find(kOutcomes.begin(), kOutcomes.end(), errnoValue) != kOutcomes.end();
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

// From here the Socket owns the descriptor, and Close gives it back. m_readiness must exist before
// SetState, because EnableRead and EnableWrite do nothing without it.
void Socket::Adopt(int descriptor, State state) {
    DescriptorReserve::SocketOpened();
    m_descriptor = descriptor;
    m_readiness = std::make_unique<Readiness>(
        descriptor, [this] { OnReadable(); }, [this] { OnWritable(); });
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
    const sockaddr_in endpoint = IPv4Endpoint(local, port);
    if ((port != 0 && !ReuseAddress(descriptor)) ||
        bind(descriptor, reinterpret_cast<const sockaddr*>(&endpoint), sizeof endpoint) != 0) {
        // close may overwrite errno, so the reason is saved first.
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
    const sockaddr_in target = IPv4Endpoint(address, port);
    if (connect(m_descriptor, reinterpret_cast<const sockaddr*>(&target), sizeof target) == 0 ||
        errno == EINPROGRESS) {
        // Even a connect that succeeds at once waits here as Connecting: the socket is then
        // writable, so OnWritable reports it from the event loop and not from inside this call.
        SetState(State::Connecting);
    } else if (IsImmediateOutcome(errno)) {
        // Set without SetState, so that the write notifier stays off and the queued call alone
        // delivers the outcome. That call belongs to m_readiness, so Close drops it.
        m_state = State::Connecting;
        m_readiness->Later(std::chrono::milliseconds(0),
                           [this, error = Error(errno)] { FinishConnect(error); });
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
            // An earlier Accept in the same handler may have armed the notifier again, so it has
            // to be switched off here for the pause to hold.
            EnableRead(false);
            m_readiness->Later(kAcceptPause, [this] { EnableRead(true); });
        }
        return Error(EMFILE);
    }
    // Also done when nothing was waiting; otherwise the next connection would go unreported.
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
    // Not in Ended: a stream the peer has closed stays readable, and OnReadable does nothing in
    // that state, so the event loop would wake for nothing.
    if (m_state == State::Connected) EnableRead(true);
    return received;
}

std::ptrdiff_t Socket::Send(const char* data, std::size_t length) {
    if (!IsOpen()) return -1;
    const ssize_t sent = send(m_descriptor, data, length, MSG_NOSIGNAL);
    // If 600 of 1000 bytes are taken, or none because the buffer is full, writable is due later.
    // The sign is tested first, since -1 cast to size_t would look like a complete send. Other
    // errors arm nothing.
    const bool full = sent < 0 ? (errno == EAGAIN || errno == EWOULDBLOCK)
                               : static_cast<std::size_t>(sent) < length;
    if (full && m_state == State::Connected) EnableWrite(true);
    return sent;
}

void Socket::Close() {
    // The notifiers must be off before the descriptor is closed, because the system may give the
    // same number to the next socket. A second Close finds -1 below and stops there.
    m_readiness.reset();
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
    return FormatIPv4(name.sin_addr);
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
    // The peer's close moves the connection out of ESTABLISHED as soon as it arrives, whatever is
    // still unread. A failed query counts as closed.
    return info.tcpi_state != TCP_ESTABLISHED;
}

// Bound and Ended switch both notifiers off. Connecting listens for writability only, which is how
// the end of a connect shows.
void Socket::SetState(State state) {
    m_state = state;
    EnableRead(state == State::Listening || state == State::Connected);
    EnableWrite(state == State::Connecting);
}

void Socket::EnableRead(bool enable) {
    if (m_readiness) m_readiness->EnableRead(enable);
}

void Socket::EnableWrite(bool enable) {
    if (m_readiness) m_readiness->EnableWrite(enable);
}

void Socket::OnReadable() {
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
        // Nothing was really there, and the notifier went off when it fired; without this the
        // socket would hear no more.
        EnableRead(true);
        return;
    }
    const std::error_code error = peeked == 0 ? std::error_code() : Error(errno);
    // Leaving Connected before the handler runs makes closed come only once. The error is taken
    // first, as the calls in SetState may change errno.
    SetState(State::Ended);
    CallThroughCopy(m_events.closed, error);
}

void Socket::OnWritable() {
    if (m_state == State::Connecting) {
        int error = 0;
        socklen_t length = sizeof error;
        // SO_ERROR holds the result of the finished connect, since becoming writable does not tell
        // success from failure.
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
