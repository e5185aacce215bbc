#include "net/ServerSocket.h"

#include "net/ClientSocket.h"
#include "ui/KestrovaDlg.h"

void CServerSocket::OnAccept(int /*nErrorCode*/) {
    auto* connection = new CClientSocket(m_contacts);
    if (!Accept(*connection)) {
        delete connection;
        return;
    }
    m_contacts.AddClient(connection);
}
