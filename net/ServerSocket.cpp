#include "net/ServerSocket.h"

#include "net/ClientSocket.h"
#include "net/ContactRegistry.h"
#include "net/IContactHub.h"

namespace {

// Connections taken in one turn of the event loop. When a whole network
// connects at once, the contact window then lays out and repaints once for
// a batch instead of once for every connection, and a turn stays short.
constexpr int kAcceptsPerTurn = 64;

}  // namespace

void CServerSocket::OnAccept(int /*nErrorCode*/) {
    int taken = 0;
    while (taken < kAcceptsPerTurn && AcceptOne()) ++taken;
}

// False when no connection was waiting or none could be taken.
bool CServerSocket::AcceptOne() {
    auto* connection = new CClientSocket(m_contacts);
    if (!Accept(*connection)) {
        delete connection;
        return false;
    }
    // One host holding connection after connection would take the
    // descriptors every other peer needs: it is turned away at once, unseen.
    if (m_contacts.Contacts().IsAddressFull(connection->PeerAddress())) {
        delete connection;
        return true;
    }
    m_contacts.AddClient(connection);
    return true;
}
