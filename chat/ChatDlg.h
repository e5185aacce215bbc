#pragma once

#include <vector>
#include "platform/Dialog.h"

#include "platform/RichEditCtrl.h"

class CClientSocket;
class CKestrovaDlg;

// The chat window: a transcript, a one-line message box and Send, for talking
// to one peer over the connection it is linked to. Titled with the peer's
// address; it stays open when the connection goes and deletes itself when
// the user closes it.
class CChatDlg : public CDialog {
  public:
    static constexpr int kMaxMessageChars = 4095;

    explicit CChatDlg(CKestrovaDlg& contacts);

    BOOL OnInitDialog() override;
    void OnSize(UINT nType, int cx, int cy) override;
    void OnGetMinMaxInfo(MINMAXINFO* lpMMI) override;
    BOOL OnCommand(UINT nID, UINT nCode) override;
    void OnCancel() override;
    void OnBnClickedSend();

    CRichEditCtrl& Transcript();
    // Every message becomes one entry; the messages of one read scroll and
    // sound once, and a window that is not active asks for attention.
    void ShowPeerMessages(const CString& peerAddress, const std::vector<CString>& messages);
    // Takes the oldest entries out; the first line says how many have gone.
    void RemoveOldest(int messages, int paragraphs);

    // The connection this window talks over, or null; it links back.
    CClientSocket* m_pSocket = nullptr;
    CString m_strMessage;

  protected:
    void DoDataExchange(CDataExchange* pDX) override;

  private:
    CRect SendRect() const;
    void ShowSendRefused();

    int m_nRemovedMessages = 0;

    CKestrovaDlg& m_contacts;
};
