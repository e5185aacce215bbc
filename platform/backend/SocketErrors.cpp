/*
 * Translates errno values into WSA codes and keeps the last recorded code for each thread.
 * RecordSocketErrno translates and stores in one step, and WSAGetLastError reads the stored value
 * back. WsaErrorFromErrno alone leaves the stored value untouched.
 */
#include "platform/backend/SocketErrors.h"

#include <cerrno>
#include <unordered_map>

#include "platform/AsyncSocket.h"

namespace {

// One per thread, so a failure elsewhere cannot replace the code a caller is about to read.
// Reading does not clear it.
thread_local int t_lastSocketError = 0;

// Several errno values can share a code, as EMFILE and ENFILE do, so the translation cannot be
// reversed.
const std::unordered_map<int, int>& ErrnoToWsa() {
    static const std::unordered_map<int, int> table = {
        {EINTR, WSAEINTR},
        {EACCES, WSAEACCES},
        {EPERM, WSAEACCES},
        {EFAULT, WSAEFAULT},
        {EINVAL, WSAEINVAL},
        {EMFILE, WSAEMFILE},
        {ENFILE, WSAEMFILE},
        {EAGAIN, WSAEWOULDBLOCK},
        {EINPROGRESS, WSAEINPROGRESS},
        {EALREADY, WSAEALREADY},
        {EBADF, WSAENOTSOCK},
        {ENOTSOCK, WSAENOTSOCK},
        {EMSGSIZE, WSAEMSGSIZE},
        {EOPNOTSUPP, WSAEOPNOTSUPP},
        {EAFNOSUPPORT, WSAEAFNOSUPPORT},
        {EADDRINUSE, WSAEADDRINUSE},
        {EADDRNOTAVAIL, WSAEADDRNOTAVAIL},
        {ENETDOWN, WSAENETDOWN},
        {ENETUNREACH, WSAENETUNREACH},
        {ENETRESET, WSAENETRESET},
        {ECONNABORTED, WSAECONNABORTED},
        {ECONNRESET, WSAECONNRESET},
        // We never shut a socket down ourselves, so a broken pipe means the
        // peer reset the connection.
        {EPIPE, WSAECONNRESET},
        {ENOBUFS, WSAENOBUFS},
        {ENOMEM, WSAENOBUFS},
        {EISCONN, WSAEISCONN},
        {ENOTCONN, WSAENOTCONN},
        {ESHUTDOWN, WSAESHUTDOWN},
        {ETIMEDOUT, WSAETIMEDOUT},
        {ECONNREFUSED, WSAECONNREFUSED},
        {EHOSTDOWN, WSAEHOSTDOWN},
        {EHOSTUNREACH, WSAEHOSTUNREACH},
    };
    return table;
}

}  // namespace

int WsaErrorFromErrno(int errnoValue) {
    const auto& table = ErrnoToWsa();
    auto found = table.find(errnoValue);
    // An errno missing from the table, 0 included, becomes WSASYSCALLFAILURE, so callers must rule
    // out success before translating.
    return found == table.end() ? WSASYSCALLFAILURE : found->second;
}

void SetLastSocketError(int wsaError) {
    t_lastSocketError = wsaError;
}

int LastSocketError() {
    return t_lastSocketError;
}

int RecordSocketErrno(int errnoValue) {
    int wsaError = WsaErrorFromErrno(errnoValue);
    SetLastSocketError(wsaError);
    return wsaError;
}

int WSAGetLastError() {
    return LastSocketError();
}
