#pragma once

#include <memory>

#include "platform/Afx.h"

// The socket type the program creates, a TCP stream, and the system's longest
// listen queue. Code that uses the system's socket calls as well (the layer's
// backend, the tests) builds with KESTROVA_SYSTEM_SOCKET_HEADERS and takes
// the system's definitions, which have the same values.
#ifdef KESTROVA_SYSTEM_SOCKET_HEADERS
#include <sys/socket.h>
#else
inline constexpr int SOCK_STREAM = 1;
// The longest listen queue the system takes; the kernel caps it further by
// its own setting.
inline constexpr int SOMAXCONN = 4096;
#endif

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
inline constexpr int WSAEINTR = 10004;
inline constexpr int WSAEACCES = 10013;
inline constexpr int WSAEFAULT = 10014;
inline constexpr int WSAEINVAL = 10022;
inline constexpr int WSAEMFILE = 10024;
inline constexpr int WSAEWOULDBLOCK = 10035;
inline constexpr int WSAEINPROGRESS = 10036;
inline constexpr int WSAEALREADY = 10037;
inline constexpr int WSAENOTSOCK = 10038;
inline constexpr int WSAEMSGSIZE = 10040;
inline constexpr int WSAEOPNOTSUPP = 10045;
inline constexpr int WSAEAFNOSUPPORT = 10047;
inline constexpr int WSAEADDRINUSE = 10048;
inline constexpr int WSAEADDRNOTAVAIL = 10049;
inline constexpr int WSAENETDOWN = 10050;
inline constexpr int WSAENETUNREACH = 10051;
inline constexpr int WSAENETRESET = 10052;
inline constexpr int WSAECONNABORTED = 10053;
inline constexpr int WSAECONNRESET = 10054;
inline constexpr int WSAENOBUFS = 10055;
inline constexpr int WSAEISCONN = 10056;
inline constexpr int WSAENOTCONN = 10057;
inline constexpr int WSAESHUTDOWN = 10058;
inline constexpr int WSAETIMEDOUT = 10060;
inline constexpr int WSAECONNREFUSED = 10061;
inline constexpr int WSAEHOSTDOWN = 10064;
inline constexpr int WSAEHOSTUNREACH = 10065;
// A system error that has no code of its own above.
inline constexpr int WSASYSCALLFAILURE = 10107;

// A non-blocking IPv4 TCP socket whose readiness arrives as virtual handlers
// on the user-interface thread:
//   OnAccept   a listening socket has a connection waiting;
//   OnConnect  an outgoing connect has ended (error 0: established);
//   OnReceive  bytes can be read;
//   OnSend     the socket can take bytes again after a send it took in part;
//   OnClose    the peer closed or reset the connection, once, after every
//              byte that arrived before the close went to OnReceive.
// Each handler is called only for the events of the mask given to Create.
// Read and accept notifications pause after an OnReceive or OnAccept that
// did not call Receive or Accept, until the next such call: a handler that
// leaves its data alone is not called again and again for it.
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
    // every local address (no address or an empty one), or on lpszSocketAddress.
    // SO_REUSEADDR lets a restarted instance bind over TIME_WAIT; a second
    // listener on the port is still refused. A failed bind closes the socket.
    BOOL Create(UINT nSocketPort = 0, int nSocketType = SOCK_STREAM, long lEvent = FD_ALL_EVENTS,
                const char* lpszSocketAddress = nullptr);
    BOOL Listen(int nConnectionBacklog = 5);
    // A dotted address, or a host name looked up (blocking, IPv4, first
    // address); an unknown name fails with WSAEINVAL. FALSE with
    // WSAEWOULDBLOCK: under way, the outcome arrives once as OnConnect from
    // the event loop, also when it is known at once.
    BOOL Connect(const CString& hostAddress, UINT nHostPort);
    // Hands the waiting connection to rConnectedSocket, which gets its events
    // without a registration of its own. When the connection would take a
    // descriptor of the reserve the program keeps for itself, or none is
    // left at all, the waiting connection is closed and the call fails with
    // WSAEMFILE; Create fails the same way.
    virtual BOOL Accept(CAsyncSocket& rConnectedSocket);
    // Bytes read; 0 when the peer has closed; SOCKET_ERROR with
    // WSAEWOULDBLOCK when nothing is there.
    int Receive(void* lpBuf, int nBufLen, int nFlags = 0);
    // Never raises SIGPIPE. Takes what the socket takes; when that is not all,
    // OnSend follows once the socket can take more.
    int Send(const void* lpBuf, int nBufLen, int nFlags = 0);
    virtual void Close();
    BOOL GetPeerName(CString& rPeerAddress, UINT& rPeerPort) const;
    // Whether the peer has closed or reset its end, even while bytes it sent
    // before are still waiting to be read.
    BOOL IsClosedByPeer() const;
    BOOL GetSockName(CString& rSocketAddress, UINT& rSocketPort) const;

    // The error of the last failed call on this thread.
    static int GetLastError();

    // Test seam: after nCreates more successful calls, Create fails with
    // WSAEMFILE until this is called again; -1 turns the failure off.
    static void FailCreateAfterForTesting(int nCreates);

  protected:
    virtual void OnAccept(int nErrorCode);
    virtual void OnConnect(int nErrorCode);
    virtual void OnReceive(int nErrorCode);
    virtual void OnSend(int nErrorCode);
    virtual void OnClose(int nErrorCode);

  private:
    // The descriptor is the backend's alone.
    friend class SocketInternals;
    void Attach(int hSocket, long lEvent);

    int m_hSocket = -1;

    struct Notifiers;
    std::unique_ptr<Notifiers> m_notifiers;
    friend struct Notifiers;
};

int WSAGetLastError();
