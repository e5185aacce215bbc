#include "net/Listener.h"

#include <sys/socket.h>

#include "net/ContactList.h"
#include "net/Socket.h"

namespace {

// Connections taken in one turn of the event loop. When a whole network
// connects at once, the contact window then lays out and repaints once for
// a batch instead of once for every connection, and a turn stays short.
constexpr int kAcceptsPerTurn = 64;

}  // namespace

Listener::Listener(ContactList& contacts)
    : m_contacts(contacts),
      m_socket(std::make_unique<Socket>(Socket::Events{.acceptable = [this] { OnAcceptable(); }})) {
}

Listener::~Listener() = default;

std::uint16_t Listener::Port() const {
    return m_socket->LocalPort();
}

std::error_code Listener::Open(const std::string& address, std::uint16_t port) {
    return m_socket->Open(address, port);
}

std::error_code Listener::Listen() {
    return m_socket->Listen(SOMAXCONN);
}

void Listener::OnAcceptable() {
    int taken = 0;
    while (taken < kAcceptsPerTurn && AcceptOne()) ++taken;
}

// False when no connection was waiting or none could be taken. One host
// holding connection after connection would take the descriptors every
// other peer needs: it is turned away at once, unseen.
bool Listener::AcceptOne() {
    std::unique_ptr<Connection> connection = m_contacts.NewConnection();
    if (connection->Accept(*m_socket)) return false;
    if (m_contacts.IsAddressFull(connection->PeerAddress())) return true;
    m_contacts.AddClient(std::move(connection));
    return true;
}
