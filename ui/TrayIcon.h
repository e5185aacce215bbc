#pragma once

#include "platform/NotifyIcon.h"

class CWnd;

// The contact window's icon in the notification area: visible exactly while
// the window is away. Where the desktop has no notification area the window
// goes to the taskbar minimised instead of hidden, so the user always has a
// way back to it; its chat windows stay shown, as they do when it hides.
class CTrayIcon {
  public:
    explicit CTrayIcon(CWnd& window) : m_window(window) {}

    // Adds the icon, visible; mouse activity reaches the window as uCallbackMessage.
    void Add(UINT uCallbackMessage, HICON hIcon);
    // Shows the icon and sends the window away.
    void GoToTray();
    // Hides the icon and brings the window back as it was before.
    void ComeBack();
    void Remove();
    BOOL IsIconVisible() const { return m_icon.IsVisible(); }

  private:
    CWnd& m_window;
    CNotifyIcon m_icon;
};
