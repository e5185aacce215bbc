#include "platform/Wnd.h"

#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <climits>
#include <vector>

#include "platform/Dialog.h"
#include "platform/backend/DialogWindow.h"
#include "platform/backend/HandlerScope.h"
#include "platform/backend/Icon.h"
#include "platform/backend/WidgetText.h"
#include "platform/backend/WindowBinding.h"

namespace {

// The shortest timer period the window system allows.
constexpr UINT kMinimumTimerPeriod = 10;

void Activate(QWidget* widget) {
    if (!widget->isWindow()) return;
    widget->raise();
    widget->activateWindow();
}

// The toolkit reads the attribute only when it creates the native window, and
// the window's property when it maps it: both are set for this show alone, so
// that a later plain show activates again.
void ShowWithoutActivating(QWidget* widget) {
    const bool was = widget->testAttribute(Qt::WA_ShowWithoutActivating);
    widget->setAttribute(Qt::WA_ShowWithoutActivating, true);
    QWindow* window = widget->windowHandle();
    if (window != nullptr) window->setProperty("_q_showWithoutActivating", true);
    widget->show();
    widget->setAttribute(Qt::WA_ShowWithoutActivating, was);
    if (window != nullptr) window->setProperty("_q_showWithoutActivating", {});
}

void Minimize(QWidget* widget, bool keepOwnedShown) {
    auto* window = qobject_cast<DialogWindow*>(widget);
    if (window != nullptr && keepOwnedShown) {
        window->MinimizeKeepingOwnedShown();
    } else {
        widget->setWindowState(widget->windowState() | Qt::WindowMinimized);
    }
    widget->show();
}

// Back from minimised to the normal or maximised state it had before; a
// window that is not minimised goes back to its normal size.
void Restore(QWidget* widget) {
    Qt::WindowStates state = widget->windowState();
    if (state & Qt::WindowMinimized) {
        state &= ~Qt::WindowMinimized;
    } else {
        state &= ~(Qt::WindowMaximized | Qt::WindowFullScreen);
    }
    widget->setWindowState(state);
    widget->show();
    Activate(widget);
}

}  // namespace

CWnd::CWnd() = default;

CWnd::~CWnd() {
    if (m_hWnd == nullptr) return;
    DestroyOwnedWindows();
    ReleaseWidget();
}

CWnd* CWnd::GetDlgItem(int nID) const {
    const auto it = m_controls.find(nID);
    return it == m_controls.end() ? nullptr : it->second.get();
}

BOOL CWnd::SetWindowPos(const CWnd* /*pWndInsertAfter*/, int x, int y, int cx, int cy,
                        UINT nFlags) {
    if (m_hWnd == nullptr) return FALSE;
    if (!(nFlags & SWP_NOMOVE)) {
        // A window that the program places itself is not centred again later.
        if (auto* window = qobject_cast<DialogWindow*>(m_hWnd)) window->KeepPlace();
        m_hWnd->move(x, y);
    }
    // The toolkit takes no negative sizes: such a control is shown empty.
    if (!(nFlags & SWP_NOSIZE)) m_hWnd->resize(std::max(cx, 0), std::max(cy, 0));
    if (!(nFlags & SWP_NOZORDER)) m_hWnd->raise();
    return TRUE;
}

BOOL CWnd::ShowWindow(int nCmdShow) {
    if (m_hWnd == nullptr) return FALSE;
    const BOOL wasVisible = m_hWnd->isVisible();
    switch (nCmdShow) {
        case SW_HIDE:
            m_hWnd->hide();
            break;
        case SW_MINIMIZE:
        case SW_SHOWMINNOACTIVE:
            Minimize(m_hWnd, nCmdShow == SW_SHOWMINNOACTIVE);
            break;
        case SW_SHOWNOACTIVATE:
            ShowWithoutActivating(m_hWnd);
            break;
        case SW_RESTORE:
            Restore(m_hWnd);
            break;
        default:
            m_hWnd->show();
            Activate(m_hWnd);
            break;
    }
    return wasVisible;
}

// The window system's attention state (on X11 the window manager's
// demands-attention state) is cleared by the toolkit when the window is
// activated.
BOOL CWnd::FlashWindow(BOOL bInvert) {
    if (m_hWnd == nullptr || !m_hWnd->isWindow() || m_hWnd->isActiveWindow()) return FALSE;
    QWindow* window = m_hWnd->windowHandle();
    if (window == nullptr || !bInvert) return FALSE;
    window->alert(0);
    return TRUE;
}

BOOL CWnd::IsWindowVisible() const {
    return m_hWnd != nullptr && m_hWnd->isVisible();
}

void CWnd::GetClientRect(CRect& rect) const {
    rect = m_hWnd == nullptr ? CRect{} : CRect{0, 0, m_hWnd->width(), m_hWnd->height()};
}

BOOL CWnd::IsIconic() const {
    return m_hWnd != nullptr && m_hWnd->isMinimized();
}

BOOL CWnd::EnableWindow(BOOL bEnable) {
    if (m_hWnd == nullptr) return FALSE;
    const BOOL wasDisabled = !m_hWnd->isEnabled();
    m_hWnd->setEnabled(bEnable != FALSE);
    return wasDisabled;
}

BOOL CWnd::IsWindowEnabled() const {
    return m_hWnd != nullptr && m_hWnd->isEnabled();
}

void CWnd::SetWindowText(const CString& text) {
    if (m_hWnd != nullptr) SetWidgetText(m_hWnd, QString::fromStdString(text));
}

void CWnd::GetWindowText(CString& text) const {
    text = m_hWnd == nullptr ? CString() : WidgetText(m_hWnd).toStdString();
}

void CWnd::SetIcon(HICON hIcon, BOOL /*bBigIcon*/) {
    if (m_hWnd != nullptr && hIcon != nullptr) m_hWnd->setWindowIcon(IconOf(hIcon));
}

void CWnd::SetFocus() {
    if (m_hWnd != nullptr) m_hWnd->setFocus(Qt::OtherFocusReason);
}

UINT_PTR CWnd::SetTimer(UINT_PTR nIDEvent, UINT nElapse) {
    if (m_hWnd == nullptr) return 0;
    KillTimer(nIDEvent);
    const UINT period = std::clamp<UINT>(nElapse, kMinimumTimerPeriod, INT_MAX);
    const int timerId = m_binding->startTimer(static_cast<int>(period));
    if (timerId == 0) return 0;
    m_timers[nIDEvent] = timerId;
    return nIDEvent;
}

BOOL CWnd::KillTimer(UINT_PTR nIDEvent) {
    const auto it = m_timers.find(nIDEvent);
    if (it == m_timers.end()) return FALSE;
    m_binding->killTimer(it->second);
    m_timers.erase(it);
    return TRUE;
}

BOOL CWnd::DestroyWindow() {
    if (m_hWnd == nullptr) return FALSE;
    OnDestroy();
    DestroyOwnedWindows();
    ReleaseWidget();
    return TRUE;
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return WindowProc(message, wParam, lParam);
}

void CWnd::OnSize(UINT /*nType*/, int /*cx*/, int /*cy*/) {}

void CWnd::OnGetMinMaxInfo(MINMAXINFO* /*lpMMI*/) {}

void CWnd::OnTimer(UINT_PTR /*nIDEvent*/) {}

void CWnd::OnDestroy() {}

BOOL CWnd::OnCommand(UINT /*nID*/, UINT /*nCode*/) {
    return FALSE;
}

LRESULT CWnd::WindowProc(UINT /*message*/, WPARAM /*wParam*/, LPARAM /*lParam*/) {
    return 0;
}

void CWnd::Attach(QWidget* widget, int nID) {
    if (m_hWnd != nullptr) Detach();
    if (!m_binding) m_binding = std::make_unique<WindowBinding>(*this);
    m_hWnd = widget;
    m_nID = nID;
    m_binding->Bind(widget);
}

void CWnd::AddControl(std::unique_ptr<CWnd> control) {
    if (control) m_controls[control->GetDlgCtrlID()] = std::move(control);
}

void CWnd::OnWidgetDestroyed() {
    Detach();
}

void CWnd::Detach() {
    KillAllTimers();
    if (m_binding) m_binding->Unbind();
    if (auto* window = qobject_cast<DialogWindow*>(m_hWnd)) window->Detach();
    for (auto& [id, control] : m_controls) control->Detach();
    m_controls.clear();
    m_hWnd = nullptr;
}

void CWnd::ReleaseWidget() {
    QWidget* widget = m_hWnd;
    Detach();
    DisposeWhenSafe(widget);
}

// Owned windows go before their owner, each with its own destruction handling.
void CWnd::DestroyOwnedWindows() {
    std::vector<CDialog*> owned;
    for (QObject* child : m_hWnd->children()) {
        auto* window = qobject_cast<DialogWindow*>(child);
        if (window != nullptr && window->Dialog() != nullptr) owned.push_back(window->Dialog());
    }
    for (CDialog* dialog : owned) dialog->DestroyWindow();
}

void CWnd::KillAllTimers() {
    for (const auto& [nIDEvent, timerId] : m_timers) m_binding->killTimer(timerId);
    m_timers.clear();
}
