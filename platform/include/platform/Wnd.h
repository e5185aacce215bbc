#pragma once

#include <map>
#include <memory>

#include "platform/Afx.h"

class QWidget;
class WindowBinding;

// A window or control. Wraps one widget of the layer's toolkit; the program
// talks to it through these operations and receives its events through the
// virtual handlers below. Positions and sizes are client pixels.
class CWnd {
  public:
    CWnd();
    virtual ~CWnd();
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    // The control with this id in this window, or null.
    CWnd* GetDlgItem(int nID) const;
    int GetDlgCtrlID() const { return m_nID; }

    BOOL SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags);
    // SW_SHOW shows and activates; SW_SHOWNOACTIVATE shows and leaves the
    // keyboard where it is; SW_MINIMIZE minimises and hides the owned windows
    // with it; SW_SHOWMINNOACTIVE minimises and leaves the owned windows shown.
    BOOL ShowWindow(int nCmdShow);
    // Asks for the user's attention (the taskbar marks the window) until the
    // window is activated; nothing when it is active or bInvert is FALSE.
    BOOL FlashWindow(BOOL bInvert);
    // The client area: 0, 0 and the window's width and height; empty before
    // creation.
    void GetClientRect(CRect& rect) const;
    BOOL IsWindowVisible() const;
    BOOL IsIconic() const;
    BOOL EnableWindow(BOOL bEnable = TRUE);
    BOOL IsWindowEnabled() const;
    void SetWindowText(const CString& text);
    void GetWindowText(CString& text) const;
    void SetIcon(HICON hIcon, BOOL bBigIcon);
    void SetFocus();

    // Timers fire OnTimer(nIDEvent) on the user-interface thread until killed.
    UINT_PTR SetTimer(UINT_PTR nIDEvent, UINT nElapse);
    BOOL KillTimer(UINT_PTR nIDEvent);

    // Destroys the window and its controls (and owned windows) but not this object.
    virtual BOOL DestroyWindow();
    BOOL IsWindow() const { return m_hWnd != nullptr; }

    // Delivers a message of the program's own (such as a tray notification)
    // to WindowProc, at once.
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

    // The underlying widget; null before creation and after destruction.
    QWidget* GetSafeHwnd() const { return m_hWnd; }

    // Handlers, called by the layer on the user-interface thread.
    virtual void OnSize(UINT nType, int cx, int cy);
    // Asked once the controls exist: the smallest client size the layout takes.
    virtual void OnGetMinMaxInfo(MINMAXINFO* lpMMI);
    virtual void OnTimer(UINT_PTR nIDEvent);
    virtual void OnDestroy();
    // A notification from control nID (BN_CLICKED, LBN_DBLCLK) or the
    // commands IDOK and IDCANCEL. Returns TRUE when handled.
    virtual BOOL OnCommand(UINT nID, UINT nCode);
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);

  protected:
    QWidget* m_hWnd = nullptr;

  private:
    // The layer's backend binds widgets to this object and its controls.
    friend class WndInternals;
    void Attach(QWidget* widget, int nID = 0);
    void AddControl(std::unique_ptr<CWnd> control);
    void OnWidgetDestroyed();
    std::map<UINT_PTR, int>& Timers() { return m_timers; }

    // Lets go of the widget without destroying it; controls and timers go too.
    void Detach();
    // Detaches, then disposes of the widget and with it of its children.
    void ReleaseWidget();
    void DestroyOwnedWindows();
    void KillAllTimers();

    std::unique_ptr<WindowBinding> m_binding;
    int m_nID = 0;
    std::map<int, std::unique_ptr<CWnd>> m_controls;
    std::map<UINT_PTR, int> m_timers;
};
