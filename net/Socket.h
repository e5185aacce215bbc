#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <system_error>

class Readiness;

// A non-blocking IPv4 TCP socket whose readiness arrives on the event loop
// through the handlers of its Events:
//   acceptable  a listening socket has a connection waiting;
//   connected   an outgoing connect has ended (no error: established);
//   readable    bytes can be read;
//   writable    the socket can take bytes again after a send it took in part;
//   closed      the peer closed or reset the connection, once, after every
//               byte that arrived before the close went to readable.
// Read and accept notifications pause after a readable or acceptable that
// did not call Receive or Accept, until the next such call: a handler that
// leaves its data alone is not called again and again for it.
// Every handler call is the last thing the socket does, so a handler may
// close or destroy its socket. After Close no event reaches the handlers,
// not even one that was already due.
class Socket {
  public:
    struct Events {
        std::function<void()> acceptable = {};
        std::function<void(std::error_code)> connected = {};
        std::function<void()> readable = {};
        std::function<void()> writable = {};
        std::function<void(std::error_code)> closed = {};
    };

    Socket();
    explicit Socket(Events events);
    ~Socket();
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;

    // Creates the socket, bound to port (0: any) on address (empty: every
    // local address). A fixed port is bound with SO_REUSEADDR, so that a
    // restarted instance binds over connections in TIME_WAIT; a second
    // listener on the port is still refused. Fails with EMFILE when the
    // socket would take a descriptor of the reserve.
    std::error_code Open(const std::string& address = {}, std::uint16_t port = 0);
    std::error_code Listen(int backlog);
    // A dotted address, or a host name looked up (blocking, IPv4, first
    // address). The outcome arrives once through connected, from the event
    // loop, also when the system knows it at once.
    std::error_code Connect(const std::string& host, std::uint16_t port);
    // Hands the waiting connection to `connection`, a socket that is not
    // open. Fails with EAGAIN when none waits, and with EMFILE when it would
    // take a descriptor of the reserve or none is left (the waiting
    // connection is then closed).
    std::error_code Accept(Socket& connection);
    // Bytes read; 0 when the peer has closed; -1 when nothing is there.
    std::ptrdiff_t Receive(char* buffer, std::size_t length);
    // Never raises SIGPIPE. Takes what the socket takes; when that is not
    // all, writable follows once the socket can take more. -1 on failure.
    std::ptrdiff_t Send(const char* data, std::size_t length);
    void Close();

    bool IsOpen() const { return m_descriptor >= 0; }
    // The dotted address of the remote end; empty when it cannot be read.
    std::string PeerAddress() const;
    std::uint16_t LocalPort() const;
    // Whether the peer has closed or reset its end, even while bytes it sent
    // before are still waiting to be read.
    bool IsClosedByPeer() const;
    int Descriptor() const { return m_descriptor; }

    // Test seam: after `opens` more successful calls, Open fails with EMFILE
    // until this is called again; -1 turns the failure off.
    static void FailOpenAfterForTesting(int opens);

  private:
    enum class State { Closed, Bound, Listening, Connecting, Connected, Ended };

    void Adopt(int descriptor, State state);
    void SetState(State state);
    void EnableRead(bool enable);
    void EnableWrite(bool enable);
    void OnReadable();
    void OnWritable();
    void ReadConnected();
    void FinishConnect(std::error_code error);

    Events m_events;
    int m_descriptor = -1;
    State m_state = State::Closed;
    // Events queued for later go with it at Close.
    std::unique_ptr<Readiness> m_readiness;
};
