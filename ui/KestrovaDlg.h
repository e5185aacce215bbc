#pragma once

#include "app/Settings.h"
#include "chat/ChatRegistry.h"
#include "net/ContactRegistry.h"
#include "net/IContactHub.h"
#include "net/ServerSocket.h"
#include "platform/Dialog.h"
#include "ui/TrayIcon.h"

inline constexpr UINT WM_TRAYNOTIFY = WM_USER + 1;
inline constexpr UINT_PTR SCAN_TIMER_ID = 10021;

// The contact window: the program's main window and the owner of all its
// long-lived state (settings, listening endpoint, contacts, chat windows).
// It lists one line per live connection; a double-click opens that
// connection's chat window. One second after it opens it hides into the tray
// and starts the discovery scan.
class CKestrovaDlg : public CDialog, public IContactHub {
  public:
    CKestrovaDlg();

    BOOL OnInitDialog() override;
    void OnTimer(UINT_PTR nIDEvent) override;
    void OnSize(UINT nType, int cx, int cy) override;
    void OnGetMinMaxInfo(MINMAXINFO* lpMMI) override;
    void OnDestroy() override;
    BOOL OnCommand(UINT nID, UINT nCode) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnLbnDblclkContacts();
    LRESULT OnTrayNotify(WPARAM wParam, LPARAM lParam);

    void AddClient(CClientSocket* connection) override { m_clients.AddClient(connection); }
    void RemoveClient(CClientSocket* connection) override { m_clients.RemoveClient(connection); }
    void OpenChat(CClientSocket* connection, int nCmdShow = SW_SHOW) override {
        m_chats.OpenChat(connection, nCmdShow);
    }
    void RemoveChat(CChatDlg* dlg) { m_chats.RemoveChat(dlg); }

    const CContactRegistry& Contacts() const { return m_clients; }
    CContactRegistry& Contacts() override { return m_clients; }
    const CChatRegistry& Chats() const { return m_chats; }
    CChatRegistry& Chats() { return m_chats; }
    CTrayIcon& Tray() { return m_tray; }

    // For tests that run several instances in one process: listen and scan
    // from this loopback address, and take it as this machine's own address.
    void SetLocalAddressForTesting(const CString& address) { m_strLocalAddress = address; }

  private:
    void ReadSettings();
    void OpenServer();
    void RunScan();

    HICON m_hIcon;
    CSettings m_settings;
    CString m_strLocalAddress;
    CServerSocket m_server;
    CContactRegistry m_clients;
    CChatRegistry m_chats;
    CTrayIcon m_tray;
};
