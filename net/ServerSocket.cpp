#include "net/ServerSocket.h"

#include "net/ClientSocket.h"
#include "net/ContactRegistry.h"
#include "net/IContactHub.h"

void CServerSocket::OnAccept(int /*nErrorCode*/) {
    auto* connection = new CClientSocket(m_contacts);
    if (!Accept(*connection)) {
        delete connection;
        return;
    }
    // One host holding connection after connection would take the
    // descriptors every other peer needs: it is turned away at once, unseen.
    if (m_contacts.Contacts().IsAddressFull(connection->PeerAddress())) {
        delete connection;
        return;
    }
    m_contacts.AddClient(connection);
}
