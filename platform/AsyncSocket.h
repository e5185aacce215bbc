#pragma once

#include <memory>

#include "platform/Afx.h"

class QSocketNotifier;

inline constexpr int SOCK_STREAM = 1;
inline constexpr int SOCKET_ERROR = -1;

// Events a socket reports; the program always asks for all of them.
inline constexpr long FD_READ = 0x01;
inline constexpr long FD_WRITE = 0x02;
inline constexpr long FD_OOB = 0x04;
inline constexpr long FD_ACCEPT = 0x08;
inline constexpr long FD_CONNECT = 0x10;
inline constexpr long FD_CLOSE = 0x20;
inline constexpr long FD_ALL_EVENTS = 0x3F;

// Error codes, as GetLastError reports them.
inline constexpr int WSAEWOULDBLOCK = 10035;
inline constexpr int WSAEINVAL = 10022;
inline constexpr int WSAEMFILE = 10024;
inline constexpr int WSAEADDRINUSE = 10048;
inline constexpr int WSAECONNRESET = 10054;
inline constexpr int WSAECONNREFUSED = 10061;
inline constexpr int WSAENETUNREACH = 10051;
inline constexpr int WSAEHOSTUNREACH = 10065;
inline constexpr int WSAETIMEDOUT = 10060;

// A non-blocking IPv4 TCP socket whose readiness arrives as virtual handlers
// on the user-interface thread:
//   OnAccept   a listening socket has a connection waiting;
//   OnConnect  an outgoing connect has ended (error 0: established);
//   OnReceive  bytes can be read;
//   OnSend     the socket can take bytes again after a send it took in part;
//   OnClose    the peer closed or reset the connection, once, after every
//              byte that arrived before the close went to OnReceive.
// A handler may Close or delete its own object; the layer touches nothing of
// it afterwards. After Close no event reaches the object, not even one that
// was already due.
class CAsyncSocket {
public:
    CAsyncSocket();
    virtual ~CAsyncSocket();
    CAsyncSocket(const CAsyncSocket&) = delete;
    CAsyncSocket& operator=(const CAsyncSocket&) = delete;

    // Creates the socket and binds it to the port's low 16 bits (0: any) on
    // every local address, or on lpszSocketAddress when one is given.
    // SO_REUSEADDR lets a restarted instance bind over TIME_WAIT; a second
    // listener on the port is still refused.
    BOOL Create(UINT nSocketPort = 0, int nSocketType = SOCK_STREAM, long lEvent = FD_ALL_EVENTS,
                const char* lpszSocketAddress = nullptr);
    BOOL Listen(int nConnectionBacklog = 5);
    // A dotted address, or a host name looked up (blocking, IPv4, first
    // address). FALSE with WSAEWOULDBLOCK: under way, the outcome arrives
    // once as OnConnect, also when it is known at once.
    BOOL Connect(const CString& hostAddress, UINT nHostPort);
    // Hands the waiting connection to rConnectedSocket, which gets its events
    // without a registration of its own.
    virtual BOOL Accept(CAsyncSocket& rConnectedSocket);
    int Receive(void* lpBuf, int nBufLen, int nFlags = 0);
    // Never raises SIGPIPE. Takes what the socket takes; when that is not all,
    // OnSend follows once the socket can take more.
    int Send(const void* lpBuf, int nBufLen, int nFlags = 0);
    virtual void Close();
    BOOL GetPeerName(CString& rPeerAddress, UINT& rPeerPort) const;
    BOOL GetSockName(CString& rSocketAddress, UINT& rSocketPort) const;

    // The error of the last failed call on this thread.
    static int GetLastError();

    int m_hSocket = -1;

protected:
    virtual void OnAccept(int nErrorCode);
    virtual void OnConnect(int nErrorCode);
    virtual void OnReceive(int nErrorCode);
    virtual void OnSend(int nErrorCode);
    virtual void OnClose(int nErrorCode);

private:
    struct Notifiers;
    std::unique_ptr<Notifiers> m_notifiers;
    friend struct Notifiers;
};

int WSAGetLastError();
