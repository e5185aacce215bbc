/*
 * Wraps a non-blocking IPv4 TCP socket whose progress is reported through the On... handlers.
 * Create or Accept obtains a descriptor and passes it to Attach, which pairs it with a Notifiers
 * object; that object's state decides whether Listen, Connect or Accept is allowed. Calls that
 * cannot finish at once fail with WSAEWOULDBLOCK, and Receive and Send ask the notifiers for the
 * next event. Errors are kept as WSA codes for GetLastError. A reserve descriptor is checked
 * whenever a new one is taken, so that running out can still be handled.
 */
#include "platform/AsyncSocket.h"

#include <arpa/inet.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

#include "platform/backend/SocketAddress.h"
#include "platform/backend/SocketErrors.h"
#include "platform/backend/SocketNotifiers.h"
#include "platform/backend/SocketReserve.h"

// The program passes the face's SOCK_STREAM and SOMAXCONN, whose values are
// the system's.
static_assert(SOCK_STREAM == 1);
static_assert(SOMAXCONN == 4096);

namespace {

// Negative means no simulated failure. With 2, two calls of Create pass this check and count down
// to 0; from then on each one fails until the value is set again.
int g_createsBeforeFailure = -1;

// Out of descriptors without a spare to make room: accept notifications rest
// for this long, so that the still-waiting connection cannot keep us busy.
constexpr std::chrono::milliseconds kAcceptPause(250);

bool CreateFailsForTesting() {
    if (g_createsBeforeFailure < 0) return false;
    if (g_createsBeforeFailure == 0) return true;
    --g_createsBeforeFailure;
    return false;
}

// A null or empty address leaves INADDR_ANY in place, so the socket binds on all interfaces.
// Otherwise the text must be a numeric IPv4 address, as no name lookup is done. Only the low 16
// bits of the port are used.
bool LocalAddress(const char* lpszSocketAddress, UINT nSocketPort, sockaddr_in& local) {
    local = {};
    local.sin_family = AF_INET;
    local.sin_port = htons(static_cast<uint16_t>(nSocketPort & 0xFFFF));
    local.sin_addr.s_addr = htonl(INADDR_ANY);
    return lpszSocketAddress == nullptr || *lpszSocketAddress == '\0' ||
           inet_aton(lpszSocketAddress, &local.sin_addr) != 0;
}

// SO_REUSEADDR lets a restarted instance bind its port while connections of
// the one before wait in TIME_WAIT on it. A socket that binds a fixed port
// needs it before the bind, and a listening socket before it listens, since
// the connections it accepts take it over. A socket on any free port that
// only connects (every connect of the scan) goes without the system call.
bool ReuseAddress(int hSocket) {
    int reuse = 1;
    return setsockopt(hSocket, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse) == 0;
}

// Outcomes of a connect that the system knows before returning. They are
// reported like any other outcome, through OnConnect.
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

BOOL Fail(int wsaError) {
    SetLastSocketError(wsaError);
    return FALSE;
}

int SocketError(int wsaError) {
    SetLastSocketError(wsaError);
    return SOCKET_ERROR;
}

// Reads errno itself, so it must directly follow the failed system call; a call in between could
// replace the value.
BOOL FailWithErrno() {
    RecordSocketErrno(errno);
    return FALSE;
}

// The query is getpeername or getsockname, which share a signature. When it fails, both output
// arguments keep their old values.
BOOL ReadName(int (*query)(int, sockaddr*, socklen_t*), int hSocket, CString& rAddress,
              UINT& rPort) {
    sockaddr_in name{};
    socklen_t length = sizeof name;
    if (query(hSocket, reinterpret_cast<sockaddr*>(&name), &length) != 0) return FailWithErrno();
    rAddress = FormatIPv4(name.sin_addr);
    rPort = ntohs(name.sin_port);
    return TRUE;
}

}  // namespace

CAsyncSocket::CAsyncSocket() = default;

CAsyncSocket::~CAsyncSocket() {
    CAsyncSocket::Close();
}

void CAsyncSocket::FailCreateAfterForTesting(int nCreates) {
    g_createsBeforeFailure = nCreates;
}

int CAsyncSocket::GetLastError() {
    return LastSocketError();
}

// Takes over the descriptor; SocketOpened here is matched by SocketClosed in Close. Create sets no
// state afterwards, so Listen and Connect rely on new notifiers starting out as Bound.
void CAsyncSocket::Attach(int hSocket, long lEvent) {
    SocketOpened();
    m_hSocket = hSocket;
    m_notifiers = std::make_unique<Notifiers>(*this, hSocket, lEvent);
}

// The object changes only in Attach, after the bind has succeeded. A failed call therefore leaves
// it without a descriptor, and Create may be tried again.
BOOL CAsyncSocket::Create(UINT nSocketPort, int nSocketType, long lEvent,
                          const char* lpszSocketAddress) {
    sockaddr_in local{};
    if (m_hSocket >= 0 || nSocketType != SOCK_STREAM) return Fail(WSAEINVAL);
    if (!LocalAddress(lpszSocketAddress, nSocketPort, local)) return Fail(WSAEINVAL);
    if (CreateFailsForTesting()) return Fail(WSAEMFILE);
    EnsureReserveDescriptor();
    int hSocket = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (hSocket < 0) return FailWithErrno();
    // The system still had a descriptor, but taking it left the reserve unavailable. It is given
    // back and the call fails as if none had been left.
    if (!ReserveIsFree()) {
        close(hSocket);
        return Fail(WSAEMFILE);
    }
    if ((local.sin_port != 0 && !ReuseAddress(hSocket)) ||
        bind(hSocket, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
        // Recorded before close, which may overwrite errno.
        RecordSocketErrno(errno);
        close(hSocket);
        return FALSE;
    }
    Attach(hSocket, lEvent);
    return TRUE;
}

BOOL CAsyncSocket::Listen(int nConnectionBacklog) {
    if (!m_notifiers || m_notifiers->GetState() != Notifiers::State::Bound) return Fail(WSAEINVAL);
    if (!ReuseAddress(m_hSocket) || listen(m_hSocket, nConnectionBacklog) != 0) {
        return FailWithErrno();
    }
    m_notifiers->SetState(Notifiers::State::Listening);
    return TRUE;
}

BOOL CAsyncSocket::Connect(const CString& hostAddress, UINT nHostPort) {
    if (!m_notifiers || m_notifiers->GetState() != Notifiers::State::Bound) return Fail(WSAEINVAL);
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_port = htons(static_cast<uint16_t>(nHostPort & 0xFFFF));
    if (!ResolveIPv4(hostAddress, target.sin_addr)) return Fail(WSAEINVAL);
    // An immediate success is treated like a connect in progress. The branches below depend on
    // errno from this connect, so no other call may come between them.
    if (connect(m_hSocket, reinterpret_cast<const sockaddr*>(&target), sizeof target) == 0 ||
        errno == EINPROGRESS) {
        m_notifiers->SetState(Notifiers::State::Connecting);
    } else if (IsImmediateOutcome(errno)) {
        m_notifiers->QueueConnectResult(WsaErrorFromErrno(errno));
    } else {
        return FailWithErrno();
    }
    // Reached for success, progress and known failures alike: the caller sees FALSE with
    // WSAEWOULDBLOCK and waits for OnConnect to learn the outcome.
    return Fail(WSAEWOULDBLOCK);
}

BOOL CAsyncSocket::Accept(CAsyncSocket& rConnectedSocket) {
    if (!m_notifiers || m_notifiers->GetState() != Notifiers::State::Listening)
        return Fail(WSAEINVAL);
    if (rConnectedSocket.m_hSocket >= 0) return Fail(WSAEINVAL);
    // On Linux an accepted socket does not inherit the listener's non-blocking mode, so both flags
    // are passed again.
    int hSocket = accept4(m_hSocket, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    int acceptErrno = errno;
    if (hSocket < 0 && (acceptErrno == EMFILE || acceptErrno == ENFILE)) {
        // The connection that could not be accepted is still queued. If it can be dropped, the
        // listener goes on at once; if not, it has to pause.
        if (DropPendingConnection(m_hSocket)) {
            m_notifiers->WantRead();
        } else {
            m_notifiers->PauseAccepting(kAcceptPause);
        }
        return Fail(WSAEMFILE);
    }
    m_notifiers->WantRead();
    if (hSocket < 0) return Fail(WsaErrorFromErrno(acceptErrno));
    if (!ReserveIsFree()) {
        close(hSocket);
        return Fail(WSAEMFILE);
    }
    EnsureReserveDescriptor();
    // Attach creates the notifiers, so the state can be set only after it. The new socket takes
    // the listener's event selection and skips the Bound state, which makes Listen and Connect
    // refuse it.
    rConnectedSocket.Attach(hSocket, m_notifiers->Events());
    rConnectedSocket.m_notifiers->SetState(Notifiers::State::Connected);
    return TRUE;
}

int CAsyncSocket::Receive(void* lpBuf, int nBufLen, int nFlags) {
    if (m_hSocket < 0) return SocketError(WSAENOTSOCK);
    if (nBufLen < 0) return SocketError(WSAEFAULT);
    ssize_t received = recv(m_hSocket, lpBuf, static_cast<size_t>(nBufLen), nFlags);
    // Saved because WantRead may change errno before the result is examined.
    int savedErrno = errno;
    m_notifiers->WantRead();
    if (received < 0) return SocketError(WsaErrorFromErrno(savedErrno));
    // With a non-empty buffer, 0 means that the peer has ended its stream; it is not an error.
    return static_cast<int>(received);
}

int CAsyncSocket::Send(const void* lpBuf, int nBufLen, int nFlags) {
    if (m_hSocket < 0) return SocketError(WSAENOTSOCK);
    if (nBufLen < 0) return SocketError(WSAEFAULT);
    // MSG_NOSIGNAL turns a write to a broken connection into an EPIPE error instead of a SIGPIPE,
    // which would end the process by default.
    ssize_t sent = send(m_hSocket, lpBuf, static_cast<size_t>(nBufLen), nFlags | MSG_NOSIGNAL);
    if (sent < 0) {
        int wsaError = RecordSocketErrno(errno);
        if (wsaError == WSAEWOULDBLOCK) m_notifiers->WantWrite();
        return SOCKET_ERROR;
    }
    // A partial send also waits for room. If 600 of 1000 bytes are taken, 600 is returned and the
    // caller must send the other 400 later.
    if (sent < nBufLen) m_notifiers->WantWrite();
    return static_cast<int>(sent);
}

void CAsyncSocket::Close() {
    // The notifiers go first, while the descriptor is still open: once closed, its number can be
    // reused for something else. A repeated Close returns at the next line.
    m_notifiers.reset();
    if (m_hSocket < 0) return;
    close(m_hSocket);
    SocketClosed();
    m_hSocket = -1;
}

BOOL CAsyncSocket::GetPeerName(CString& rPeerAddress, UINT& rPeerPort) const {
    return ReadName(getpeername, m_hSocket, rPeerAddress, rPeerPort);
}

BOOL CAsyncSocket::IsClosedByPeer() const {
    if (m_hSocket < 0) return TRUE;
    tcp_info info{};
    socklen_t length = sizeof info;
    if (getsockopt(m_hSocket, IPPROTO_TCP, TCP_INFO, &info, &length) != 0) return TRUE;
    // The peer's FIN moves the connection to CLOSE_WAIT, which counts as closed even if received
    // data is still unread. A missing socket or a failed query counts as closed too.
    return info.tcpi_state != TCP_ESTABLISHED ? TRUE : FALSE;
}

BOOL CAsyncSocket::GetSockName(CString& rSocketAddress, UINT& rSocketPort) const {
    return ReadName(getsockname, m_hSocket, rSocketAddress, rSocketPort);
}

void CAsyncSocket::OnAccept(int) {}
void CAsyncSocket::OnConnect(int) {}
void CAsyncSocket::OnReceive(int) {}
void CAsyncSocket::OnSend(int) {}
void CAsyncSocket::OnClose(int) {}
