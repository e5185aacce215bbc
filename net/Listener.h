#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <system_error>

class ContactList;
class Socket;

// The listening endpoint: every connection it accepts becomes a contact,
// unless its address already holds as many connections as a peer can.
class Listener {
  public:
    explicit Listener(ContactList& contacts);
    ~Listener();

    // The socket, bound to port on address (empty: every local address).
    std::error_code Open(const std::string& address, std::uint16_t port);
    // A whole network started together connects at once: a short queue would
    // drop handshakes and leave one side listing a peer the other never
    // accepted, so the queue is the longest the system allows.
    std::error_code Listen();
    std::uint16_t Port() const;

  private:
    void OnAcceptable();
    bool AcceptOne();

    ContactList& m_contacts;
    std::unique_ptr<Socket> m_socket;
};
