/*
 * Pairs connections with chat windows by matching the peer address against window titles. Text
 * shown in a window is charged to one budget shared by all of them, and the trim it may return is
 * carried out here. A closing window leaves the list and the budget before its native window is
 * destroyed.
 */
#include "chat/ChatRegistry.h"

#include <algorithm>

#include "chat/ChatDlg.h"
#include "chat/EntryText.h"
#include "net/ClientSocket.h"
#include "res/Resource.h"
#include "ui/KestrovaDlg.h"

namespace {

void Link(CChatDlg* dlg, CClientSocket* connection) {
    dlg->m_pSocket = connection;
    connection->m_pChatDlg = dlg;
}

}  // namespace

CChatRegistry::~CChatRegistry() {
    for (CChatDlg* dlg : m_chats) delete dlg;
}

bool CChatRegistry::AttachOpenChat(CClientSocket* connection) {
    const CString peerAddress = connection->PeerAddress();
    for (CChatDlg* dlg : m_chats) {
        CString title;
        dlg->GetWindowText(title);
        if (title != peerAddress) continue;
        // The window's former connection loses its back pointer first; otherwise two connections
        // would point at one window.
        if (dlg->m_pSocket != nullptr && dlg->m_pSocket != connection) {
            dlg->m_pSocket->m_pChatDlg = nullptr;
        }
        Link(dlg, connection);
        dlg->GetDlgItem(IDC_SEND)->EnableWindow(TRUE);
        return true;
    }
    return false;
}

void CChatRegistry::OpenChat(CClientSocket* connection, int nCmdShow) {
    if (AttachOpenChat(connection)) return;
    auto* dlg = new CChatDlg(m_contacts);
    if (!dlg->Create(IDD_CHAT, &m_contacts)) {
        // Nothing lists or links the window yet, so deleting it is the whole clean-up.
        delete dlg;
        return;
    }
    m_chats.push_back(dlg);
    Link(dlg, connection);
    dlg->SetWindowText(connection->PeerAddress());
    dlg->ShowWindow(nCmdShow);
}

void CChatRegistry::RemoveChat(CChatDlg* dlg) {
    const auto it = std::find(m_chats.begin(), m_chats.end(), dlg);
    if (it == m_chats.end()) return;
    m_chats.erase(it);
    m_budget.Forget(dlg);
    // Only the native window goes here; CChatDlg::OnCancel deletes the object after this returns.
    dlg->DestroyWindow();
}

void CChatRegistry::MessageShown(CChatDlg* dlg, size_t textBytes) {
    Apply(m_budget.AddMessage(dlg, textBytes, kEntryParagraphs));
}

void CChatRegistry::NoticeShown(CChatDlg* dlg, size_t textBytes) {
    Apply(m_budget.AddNotice(dlg, textBytes));
}

void CChatRegistry::Apply(const std::optional<CTranscriptBudget::Trim>& trim) {
    if (!trim || trim->paragraphs == 0) return;
    const auto it = std::find(m_chats.begin(), m_chats.end(), trim->transcript);
    if (it != m_chats.end()) (*it)->RemoveOldest(trim->messages, trim->paragraphs);
}
