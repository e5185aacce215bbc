#include "net/ClientSocket.h"

#include "chat/ChatDlg.h"
#include "net/ContactRegistry.h"
#include "net/IContactHub.h"
#include "res/Resource.h"

namespace {

// One read completes at most this many messages, each taking at least its
// NUL, so one turn of the event loop shows at most this many entries: a
// flood of empty messages cannot stall the program.
constexpr int kReadBytes = 512;

}  // namespace

bool CClientSocket::SendText(const CString& text) {
    if (UnsentBytes() + text.size() + 1 > kMaxUnsentBytes) return false;
    const bool idle = m_unsent.empty();
    m_unsent.append(text.c_str(), text.size() + 1);
    if (idle) SendPending();
    return true;
}

// Sent bytes are dropped from the front of the queue only once they make up
// half of it, so a long queue costs no more than one copy of itself.
void CClientSocket::SendPending() {
    while (m_unsentOffset < m_unsent.size()) {
        const int sent = Send(m_unsent.data() + m_unsentOffset,
                              static_cast<int>(m_unsent.size() - m_unsentOffset));
        // A failed send other than a full buffer means the connection is
        // going; its close follows and takes the rest with it.
        if (sent <= 0) break;
        m_unsentOffset += static_cast<size_t>(sent);
    }
    if (m_unsentOffset * 2 >= m_unsent.size()) {
        m_unsent.erase(0, m_unsentOffset);
        m_unsentOffset = 0;
    }
}

CString CClientSocket::PeerAddress() const {
    if (m_strPeerAddress.empty()) {
        UINT port = 0;
        GetPeerName(m_strPeerAddress, port);
    }
    return m_strPeerAddress;
}

void CClientSocket::OnConnect(int nErrorCode) {
    m_contacts.Contacts().ConnectEnded(this);
    if (nErrorCode != 0) {
        delete this;
        return;
    }
    m_contacts.AddClient(this);
}

void CClientSocket::OnReceive(int /*nErrorCode*/) {
    char buffer[kReadBytes];
    const int received = Receive(buffer, sizeof buffer);
    if (received <= 0) return;
    ShowMessages(m_framer.Feed(buffer, static_cast<size_t>(received)));
}

void CClientSocket::OnSend(int /*nErrorCode*/) {
    SendPending();
}

// A window that a message opens does not take the keyboard from the one the
// user types in.
void CClientSocket::ShowMessages(const std::vector<CString>& messages) {
    if (messages.empty()) return;
    if (m_pChatDlg == nullptr) m_contacts.OpenChat(this, SW_SHOWNOACTIVATE);
    if (m_pChatDlg != nullptr) m_pChatDlg->ShowPeerMessages(PeerAddress(), messages);
}

void CClientSocket::OnClose(int /*nErrorCode*/) {
    ShowMessages(m_framer.Flush());
    Close();
    if (m_pChatDlg != nullptr) {
        m_pChatDlg->GetDlgItem(IDC_SEND)->EnableWindow(FALSE);
        m_pChatDlg->m_pSocket = nullptr;
        m_pChatDlg = nullptr;
    }
    m_contacts.RemoveClient(this);
}
