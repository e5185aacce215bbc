#include "net/ContactRegistry.h"

#include <iterator>

#include "chat/ChatRegistry.h"
#include "net/ClientSocket.h"
#include "platform/ListBox.h"
#include "res/Resource.h"

CContactRegistry::CContactRegistry(CWnd& contactWindow, CChatRegistry& chats)
    : m_contactWindow(contactWindow), m_chats(chats) {}

CContactRegistry::~CContactRegistry() {
    for (CClientSocket* connection : m_connecting) delete connection;
    for (CClientSocket* connection : m_clients) delete connection;
}

void CContactRegistry::AddConnecting(CClientSocket* connection) {
    m_connecting.push_back(connection);
}

void CContactRegistry::ConnectEnded(CClientSocket* connection) {
    m_connecting.remove(connection);
}

void CContactRegistry::AddClient(CClientSocket* connection) {
    m_clients.push_back(connection);
    RefreshContacts();
    m_chats.AttachOpenChat(connection);
    sndPlaySoundA("newClient.wav", SND_ASYNC);
}

void CContactRegistry::RemoveClient(CClientSocket* connection) {
    const CString peerAddress = connection->PeerAddress();
    m_clients.remove(connection);
    delete connection;
    RefreshContacts();
    ReattachChat(peerAddress);
    sndPlaySoundA("lostClient.wav", SND_ASYNC);
}

void CContactRegistry::RefreshContacts() {
    auto* list = dynamic_cast<CListBox*>(m_contactWindow.GetDlgItem(IDC_CONTACT_LIST));
    if (list == nullptr) return;
    list->ResetContent();
    for (const CClientSocket* connection : m_clients) list->AddString(connection->PeerAddress());
}

// A peer can hold two connections at once: both ends' scans found each other,
// or its new connection came in while the old one was still ending. The
// chat window stays with the one that remains instead of going dark.
void CContactRegistry::ReattachChat(const CString& peerAddress) {
    CClientSocket* remaining = nullptr;
    for (CClientSocket* connection : m_clients) {
        if (connection->PeerAddress() != peerAddress) continue;
        if (connection->m_pChatDlg != nullptr) return;
        if (remaining == nullptr) remaining = connection;
    }
    if (remaining != nullptr) m_chats.AttachOpenChat(remaining);
}

CClientSocket* CContactRegistry::ConnectionAt(int index) const {
    if (index < 0 || static_cast<size_t>(index) >= m_clients.size()) return nullptr;
    return *std::next(m_clients.begin(), index);
}
