/*
 * Runs the main window from start-up to its end: it reads the settings, opens the listening
 * socket, adds the tray icon and starts a timer whose first tick hides the window and runs the
 * scan. After that, window messages drive it: a double-click in the list opens a chat, minimising
 * goes to the tray, and a double-click on the tray icon comes back.
 */
#include "ui/KestrovaDlg.h"

#include <algorithm>

#include "app/StartupFailure.h"
#include "net/ClientSocket.h"
#include "net/DiscoveryScan.h"
#include "net/OwnAddress.h"
#include "platform/ListBox.h"
#include "res/Resource.h"

// Members are built in the order of their declaration, m_clients before m_chats, so the m_clients
// constructor may keep the reference to m_chats but must not use it yet.
CKestrovaDlg::CKestrovaDlg()
    : CDialog(IDD_CONTACTS),
      m_hIcon(AfxLoadIcon(IDR_MAINFRAME)),
      m_server(*this),
      m_clients(*this, m_chats),
      m_chats(*this),
      m_tray(*this) {}

BOOL CKestrovaDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    SetIcon(m_hIcon, TRUE);
    SetIcon(m_hIcon, FALSE);
    // Must come before OpenServer, which takes its port from the settings.
    ReadSettings();
    OpenServer();
    m_tray.Add(WM_TRAYNOTIFY, m_hIcon);
    SetTimer(SCAN_TIMER_ID, 1000);
    return TRUE;
}

// A value that cannot be read ends the start-up: nothing undefined may reach
// the listening socket or the scan.
void CKestrovaDlg::ReadSettings() {
    if (!m_settings.Load("settings.Kestrova")) FatalStartupFailure("setting.Kestrova is missing");
    if (!m_settings.IsComplete()) {
        FatalStartupFailure(
            "settings.Kestrova is malformed: it needs the port, the first and the last host "
            "number and the subnet prefix");
    }
    if (m_settings.IsSubnetTooLong()) {
        FatalStartupFailure("settings.Kestrova: the subnet prefix is longer than 16 characters");
    }
}

void CKestrovaDlg::OpenServer() {
    if (!m_server.Create(static_cast<UINT>(m_settings.m_nPort), SOCK_STREAM, FD_ALL_EVENTS,
                         m_strLocalAddress.c_str())) {
        FatalStartupFailure("Failed to create server. Port in use alrdy?");
    }
    // A whole network started together connects at once: a short queue
    // would drop handshakes and leave one side listing a peer the other
    // never accepted.
    if (!m_server.Listen(SOMAXCONN)) FatalStartupFailure("Failed to listen(). Port in use alrdy?");
}

void CKestrovaDlg::OnTimer(UINT_PTR nIDEvent) {
    if (nIDEvent == SCAN_TIMER_ID) {
        // A window timer repeats until it is killed; without this the scan would run again every
        // second. It is killed first, so no further tick is due while the scan runs.
        KillTimer(SCAN_TIMER_ID);
        m_tray.GoToTray();
        RunScan();
    }
    CDialog::OnTimer(nIDEvent);
}

// The scan gets m_strLocalAddress as it is, even when empty, while the host number comes from the
// address that was looked up in that case.
void CKestrovaDlg::RunScan() {
    const CString localAddress =
        m_strLocalAddress.empty() ? COwnAddress::Find(m_settings.m_strSubnet) : m_strLocalAddress;
    const CDiscoveryScan::Range range{m_settings.m_strSubnet, m_settings.m_nFirstHost,
                                      m_settings.m_nLastHost, m_settings.m_nPort};
    CDiscoveryScan scan(*this, range, m_strLocalAddress, COwnAddress::HostNumber(localAddress));
    scan.Run();
}

BOOL CKestrovaDlg::OnCommand(UINT nID, UINT nCode) {
    if (nID == static_cast<UINT>(IDC_CONTACT_LIST) && nCode == LBN_DBLCLK) {
        OnLbnDblclkContacts();
        return TRUE;
    }
    return CDialog::OnCommand(nID, nCode);
}

void CKestrovaDlg::OnLbnDblclkContacts() {
    const auto* list = dynamic_cast<CListBox*>(GetDlgItem(IDC_CONTACT_LIST));
    CClientSocket* connection = m_clients.ConnectionAt(list->GetCurSel());
    // With no row selected there may be no connection. One that already has a chat window is left
    // alone, so a double-click opens no second one.
    if (connection != nullptr && connection->m_pChatDlg == nullptr) OpenChat(connection);
}

void CKestrovaDlg::OnSize(UINT nType, int cx, int cy) {
    if (nType == SIZE_MINIMIZED) {
        m_tray.GoToTray();
        return;
    }
    // The remaining size types tell of changes to other windows and need no layout.
    if (nType != SIZE_RESTORED && nType != SIZE_MAXIMIZED) return;
    const int width = std::max(cx, 35);
    const int height = std::max(cy, 50);
    CDialog::OnSize(nType, cx, cy);
    CWnd* group = GetDlgItem(IDC_CONTACT_GROUP);
    // A size message can arrive before the controls exist; there is nothing to lay out then.
    if (group == nullptr) return;
    // In a 400 by 300 window the group box gets 386 by 286, a margin of 7 on each side, and the
    // list box 360 by 250 inside it.
    group->SetWindowPos(nullptr, 7, 7, width - 14, height - 14, SWP_NOZORDER);
    GetDlgItem(IDC_CONTACT_LIST)
        ->SetWindowPos(nullptr, 20, 30, width - 40, height - 50, SWP_NOZORDER);
}

// The smallest size the layout takes: the group box and the list box inside
// the window, the list box one pixel each way.
void CKestrovaDlg::OnGetMinMaxInfo(MINMAXINFO* lpMMI) {
    // One more than the 40 and 50 pixels OnSize takes off for the list box, so a changed margin
    // there needs a change here too.
    lpMMI->minTrackWidth = 41;
    lpMMI->minTrackHeight = 51;
}

LRESULT CKestrovaDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_TRAYNOTIFY) return OnTrayNotify(wParam, lParam);
    return CDialog::WindowProc(message, wParam, lParam);
}

// The mouse message comes in lParam; anything but a left double-click is ignored.
LRESULT CKestrovaDlg::OnTrayNotify(WPARAM /*wParam*/, LPARAM lParam) {
    if (lParam == WM_LBUTTONDBLCLK) m_tray.ComeBack();
    return 0;
}

void CKestrovaDlg::OnDestroy() {
    // The icon's notifications go to this window, so it is removed before the base class handles
    // the destruction.
    m_tray.Remove();
    CDialog::OnDestroy();
}
