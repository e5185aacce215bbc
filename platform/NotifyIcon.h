#pragma once

#include <optional>

#include "platform/Afx.h"

class CWnd;
class QSystemTrayIcon;

// The program's icon in the desktop's notification area. Mouse activity on
// the icon reaches the owner as WindowProc(callbackMessage, 0, mouse message):
// WM_LBUTTONDBLCLK for a double-click (and for the one "activate" request of
// StatusNotifierItem hosts, which report no double-click), WM_LBUTTONUP for a
// single click elsewhere, WM_RBUTTONUP for the context request.
class CNotifyIcon {
  public:
    CNotifyIcon();
    ~CNotifyIcon();
    CNotifyIcon(const CNotifyIcon&) = delete;
    CNotifyIcon& operator=(const CNotifyIcon&) = delete;

    BOOL Add(CWnd* pOwner, UINT uCallbackMessage, HICON hIcon);  // visible
    BOOL Show();
    BOOL Hide();
    BOOL Remove();
    BOOL IsVisible() const;

    // Whether the desktop has a notification area at all.
    static BOOL IsTrayAvailable();
    // Test seam: pretend there is (or is not) a notification area.
    static void SetTrayAvailableForTesting(std::optional<bool> available);
    // Test seam: the mouse message the owner would get, delivered as the layer does.
    void SimulateMouse(UINT mouseMessage);

  private:
    QSystemTrayIcon* m_pIcon = nullptr;
    CWnd* m_pOwner = nullptr;
    UINT m_uCallbackMessage = 0;
};
