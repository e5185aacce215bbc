#include "net/ContactRegistry.h"

#include <algorithm>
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

// Adding or removing a contact touches its own line only, so it costs the
// same with thousands of contacts as with a few.
void CContactRegistry::AddClient(CClientSocket* connection) {
    m_clients.push_back(connection);
    m_listedByAddress[connection->PeerAddress()].push_back(connection);
    if (CListBox* list = ListBox()) list->AddString(connection->PeerAddress());
    m_chats.AttachOpenChat(connection);
    sndPlaySoundA("newClient.wav", SND_ASYNC);
}

void CContactRegistry::RemoveClient(CClientSocket* connection) {
    const CString peerAddress = connection->PeerAddress();
    const auto listed = std::find(m_clients.begin(), m_clients.end(), connection);
    if (listed != m_clients.end()) {
        if (CListBox* list = ListBox()) {
            list->DeleteString(static_cast<int>(std::distance(m_clients.begin(), listed)));
        }
        m_clients.erase(listed);
        std::vector<CClientSocket*>& same = m_listedByAddress[peerAddress];
        same.erase(std::find(same.begin(), same.end(), connection));
        if (same.empty()) m_listedByAddress.erase(peerAddress);
    }
    delete connection;
    ReattachChat(peerAddress);
    sndPlaySoundA("lostClient.wav", SND_ASYNC);
}

bool CContactRegistry::IsAddressFull(const CString& peerAddress) const {
    const auto listed = m_listedByAddress.find(peerAddress);
    if (listed == m_listedByAddress.end()) return false;
    const auto open = std::count_if(listed->second.begin(), listed->second.end(),
                                    [](const CClientSocket* c) { return !c->IsClosedByPeer(); });
    return open >= kMaxConnectionsPerAddress;
}

CListBox* CContactRegistry::ListBox() const {
    return dynamic_cast<CListBox*>(m_contactWindow.GetDlgItem(IDC_CONTACT_LIST));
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
