#pragma once

#include <functional>
#include <string>
#include <system_error>
#include <vector>

#include <cstdint>
#include <memory>

#include "net/MessageFramer.h"

class Socket;

// One TCP connection to one peer, outgoing (started by the scan) or incoming
// (taken by the listener). A message on the wire is its text bytes and one
// NUL; nothing else travels. The connection reports what arrives and that
// it ended; its owner decides what happens.
class Connection {
  public:
    struct Events {
        // An outgoing connect ended; no error: established.
        std::function<void(Connection&, std::error_code)> connected = {};
        // Messages completed by one read, in order.
        std::function<void(Connection&, const std::vector<std::string>&)> messages = {};
        // The peer closed or reset the connection; every message before it
        // has been reported.
        std::function<void(Connection&)> closed = {};
    };

    // What may wait on a connection whose peer does not read: a thousand
    // messages of the largest size.
    static constexpr size_t kMaxUnsentBytes = size_t{4} << 20;

    explicit Connection(Events events);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // An outgoing connection: the socket bound to bindAddress (empty: any),
    // then a connect whose outcome arrives as connected.
    std::error_code Open(const std::string& bindAddress);
    std::error_code Connect(const std::string& host, std::uint16_t port);
    // An incoming connection: the one waiting on the listening socket.
    std::error_code Accept(Socket& listener);

    // Sends one message: the text and its NUL. What the socket does not take
    // now waits and goes out, in order, when it can. False, and nothing of
    // the message is sent, when it would not fit beside what already waits:
    // what waits is neither cut nor reordered.
    bool SendText(const std::string& text);
    // The dotted address of the remote end; empty when it cannot be read.
    // Kept once read, so a connection that was reset still shows its peer.
    const std::string& PeerAddress() const;
    bool IsClosedByPeer() const;
    const Socket& Endpoint() const { return *m_socket; }

  private:
    void OnConnected(std::error_code error);
    void OnReadable();
    void OnClosed();
    void Report(const std::vector<std::string>& messages);
    size_t UnsentBytes() const { return m_unsent.size() - m_unsentOffset; }
    void SendPending();

    Events m_events;
    std::unique_ptr<Socket> m_socket;
    MessageFramer m_framer;
    std::string m_unsent;
    size_t m_unsentOffset = 0;
    mutable std::string m_peerAddress;
};
