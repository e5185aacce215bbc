#include "net/ServerSocket.h"

#include "net/ClientSocket.h"
#include "net/IContactHub.h"

void CServerSocket::OnAccept(int /*nErrorCode*/) {
    auto* connection = new CClientSocket(m_contacts);
    if (!Accept(*connection)) {
        delete connection;
        return;
    }
    m_contacts.AddClient(connection);
}
