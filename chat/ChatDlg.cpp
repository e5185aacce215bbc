#include "chat/ChatDlg.h"

#include <algorithm>
#include <string>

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

// A message the connection cannot take stays in the box, so that nothing the
// user wrote is lost and it can be sent again once the peer reads.
void CChatDlg::OnBnClickedSend() {
    if (m_pSocket == nullptr) return;
    UpdateData(TRUE);
    if (!m_pSocket->SendText(m_strMessage)) {
        ShowSendRefused();
        return;
    }
    ShowOutgoing(Transcript(), m_strMessage);
    m_contacts.Chats().MessageShown(this, m_strMessage.size());
    m_strMessage.clear();
    UpdateData(FALSE);
}

void CChatDlg::ShowSendRefused() {
    CString title;
    GetWindowText(title);
    const CString notice = "Not sent: " + title + " has not read the last " +
                           std::to_string(CClientSocket::kMaxUnsentBytes >> 20) +
                           " MB sent to it. The message stays in the box.";
    ShowNotice(Transcript(), notice);
    m_contacts.Chats().NoticeShown(this, notice.size());
}

void CChatDlg::ShowPeerMessages(const CString& peerAddress, const std::vector<CString>& messages) {
    CRichEditCtrl& transcript = Transcript();
    for (size_t i = 0; i + 1 < messages.size(); ++i) {
        InsertEntry(transcript, peerAddress, kPeerColour, messages[i]);
    }
    ShowIncoming(transcript, peerAddress, messages.back());
    FlashWindow(TRUE);
    for (const CString& message : messages) m_contacts.Chats().MessageShown(this, message.size());
}

void CChatDlg::RemoveOldest(int messages, int paragraphs) {
    m_nRemovedMessages += messages;
    Transcript().ReplaceLeadingParagraphs(
        paragraphs,
        std::to_string(m_nRemovedMessages) + " earlier messages were removed to save memory.");
}

namespace {

// Client pixels: the margin around the controls, the gap between the
// transcript and the bottom row, the gap between the message box and Send,
// and the margin below the bottom row.
constexpr int kMargin = 7;
constexpr int kRowGap = 6;
constexpr int kButtonGap = 8;
constexpr int kBottomMargin = 8;
constexpr int kMinRowHeight = 22;

// The bottom row is as high as Send, and at least kMinRowHeight.
int RowHeight(const CRect& send) {
    return std::max(kMinRowHeight, send.Height());
}

}  // namespace

// The Send button's size, as its font made it; empty before the controls exist.
CRect CChatDlg::SendRect() const {
    CRect rect;
    if (const CWnd* send = GetDlgItem(IDC_SEND)) send->GetClientRect(rect);
    return rect;
}

// The layout works in client pixels once the window has been sized; below
// 70 by 50 the arithmetic keeps those minimums. Send keeps the size its
// font gives it, at the right margin; the message box takes the rest of the
// bottom row.
void CChatDlg::OnSize(UINT nType, int cx, int cy) {
    if (nType != SIZE_RESTORED && nType != SIZE_MAXIMIZED) return;
    const int width = std::max(cx, 70);
    const int height = std::max(cy, 50);
    CDialog::OnSize(nType, cx, cy);
    CWnd* transcript = GetDlgItem(IDC_TRANSCRIPT);
    if (transcript == nullptr) return;
    const CRect send = SendRect();
    const int row = RowHeight(send);
    const int rowTop = height - kBottomMargin - row;
    const int sendLeft = width - kMargin - send.Width();
    transcript->SetWindowPos(nullptr, kMargin, kMargin, width - 2 * kMargin,
                             rowTop - kRowGap - kMargin, SWP_NOZORDER);
    GetDlgItem(IDC_MESSAGE)
        ->SetWindowPos(nullptr, kMargin, rowTop, sendLeft - kButtonGap - kMargin, row,
                       SWP_NOZORDER);
    GetDlgItem(IDC_SEND)->SetWindowPos(nullptr, sendLeft, rowTop, send.Width(), row, SWP_NOZORDER);
}

// The message box at least as wide as Send, the transcript at least one
// bottom row high.
void CChatDlg::OnGetMinMaxInfo(MINMAXINFO* lpMMI) {
    const CRect send = SendRect();
    lpMMI->minTrackWidth = std::max(70, 2 * kMargin + kButtonGap + 2 * send.Width());
    lpMMI->minTrackHeight = std::max(50, kMargin + kRowGap + kBottomMargin + 2 * RowHeight(send));
}

void CChatDlg::OnCancel() {
    CDialog::OnCancel();
    if (m_pSocket != nullptr) m_pSocket->m_pChatDlg = nullptr;
    m_contacts.RemoveChat(this);
    delete this;
}
