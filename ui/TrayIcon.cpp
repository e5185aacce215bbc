/*
 * Going away and coming back each switch the icon first, then the window.
 */
#include "ui/TrayIcon.h"

#include "platform/Wnd.h"

void CTrayIcon::Add(UINT uCallbackMessage, HICON hIcon) {
    m_icon.Add(&m_window, uCallbackMessage, hIcon);
}

void CTrayIcon::GoToTray() {
    m_icon.Show();
    m_window.ShowWindow(CNotifyIcon::IsTrayAvailable() ? SW_HIDE : SW_SHOWMINNOACTIVE);
}

void CTrayIcon::ComeBack() {
    m_icon.Hide();
    m_window.ShowWindow(SW_SHOW);
    // SW_SHOW alone would leave a window minimised by GoToTray still minimised.
    m_window.ShowWindow(SW_RESTORE);
}

void CTrayIcon::Remove() {
    m_icon.Remove();
}
