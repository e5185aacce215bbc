#include "chat/ChatDlg.h"

#include <algorithm>

#include "chat/TranscriptEntry.h"
#include "net/ClientSocket.h"
#include "res/Resource.h"
#include "ui/KestrovaDlg.h"

CChatDlg::CChatDlg(CKestrovaDlg& contacts) : CDialog(IDD_CHAT), m_contacts(contacts) {}

void CChatDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_MESSAGE, m_strMessage);
    DDV_MaxChars(pDX, m_strMessage, kMaxMessageChars);
}

BOOL CChatDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    GetDlgItem(IDC_MESSAGE)->SetFocus();
    Transcript().SetWordWrapMode(WBF_WORDWRAP);
    return FALSE;
}

CRichEditCtrl& CChatDlg::Transcript() {
    return *dynamic_cast<CRichEditCtrl*>(GetDlgItem(IDC_TRANSCRIPT));
}

BOOL CChatDlg::OnCommand(UINT nID, UINT nCode) {
    if (nID == static_cast<UINT>(IDC_SEND) && nCode == BN_CLICKED) {
        OnBnClickedSend();
        return TRUE;
    }
    return CDialog::OnCommand(nID, nCode);
}

void CChatDlg::OnBnClickedSend() {
    if (m_pSocket == nullptr) return;
    UpdateData(TRUE);
    m_pSocket->SendText(m_strMessage);
    ShowOutgoing(Transcript(), m_strMessage);
    m_strMessage.clear();
    UpdateData(FALSE);
}

// The layout works in client pixels once the window has been sized; below
// 70 by 50 the arithmetic keeps those minimums.
void CChatDlg::OnSize(UINT nType, int cx, int cy) {
    if (nType != SIZE_RESTORED && nType != SIZE_MAXIMIZED) return;
    const int width = std::max(cx, 70);
    const int height = std::max(cy, 50);
    CDialog::OnSize(nType, cx, cy);
    CWnd* transcript = GetDlgItem(IDC_TRANSCRIPT);
    if (transcript == nullptr) return;
    transcript->SetWindowPos(nullptr, 7, 7, width - 14, height - 43, SWP_NOZORDER);
    GetDlgItem(IDC_MESSAGE)->SetWindowPos(nullptr, 7, height - 30, width - 95, 22, SWP_NOZORDER);
    GetDlgItem(IDC_SEND)->SetWindowPos(nullptr, width - 80, height - 30, 0, 0,
                                       SWP_NOZORDER | SWP_NOSIZE);
}

void CChatDlg::OnCancel() {
    CDialog::OnCancel();
    if (m_pSocket != nullptr) m_pSocket->m_pChatDlg = nullptr;
    m_contacts.RemoveChat(this);
    delete this;
}
