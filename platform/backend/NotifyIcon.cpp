/*
 * Shows a tray icon and passes clicks on it to an owner window as messages. Add creates the
 * toolkit icon and connects its activation signal; each activation is translated to a mouse
 * message and goes through SimulateMouse to the owner's handler. Remove, which the destructor also
 * calls, ends this, and after it Add may be called again.
 */
#include "platform/NotifyIcon.h"

#include <QSystemTrayIcon>

#include "platform/Wnd.h"
#include "platform/backend/HandlerScope.h"
#include "platform/backend/Icon.h"
#include "platform/backend/TrayActivation.h"

namespace {

std::optional<bool>& TrayAvailableOverride() {
    static std::optional<bool> available;
    return available;
}

}  // namespace

CNotifyIcon::CNotifyIcon() = default;

CNotifyIcon::~CNotifyIcon() {
    Remove();
}

// The icon has no tooltip and no menu. Adding it twice fails.
BOOL CNotifyIcon::Add(CWnd* pOwner, UINT uCallbackMessage, HICON hIcon) {
    if (m_pIcon != nullptr) return FALSE;
    m_pOwner = pOwner;
    m_uCallbackMessage = uCallbackMessage;
    m_pIcon = new QSystemTrayIcon(IconOf(hIcon));
    QObject::connect(m_pIcon, &QSystemTrayIcon::activated, m_pIcon,
                     [this](QSystemTrayIcon::ActivationReason reason) {
                         // The host is looked for only on a plain trigger; other reasons pass
                         // false.
                         const bool host =
                             reason == QSystemTrayIcon::Trigger && IsStatusNotifierHostPresent();
                         SimulateMouse(MouseMessageFor(reason, host));
                     });
    m_pIcon->show();
    return TRUE;
}

BOOL CNotifyIcon::Show() {
    if (m_pIcon == nullptr) return FALSE;
    m_pIcon->show();
    return TRUE;
}

BOOL CNotifyIcon::Hide() {
    if (m_pIcon == nullptr) return FALSE;
    m_pIcon->hide();
    return TRUE;
}

BOOL CNotifyIcon::Remove() {
    if (m_pIcon == nullptr) return FALSE;
    m_pIcon->hide();
    // The icon may outlive this call when its deletion is deferred, and the connected lambda holds
    // this object, so no signal may arrive any more.
    QObject::disconnect(m_pIcon, nullptr, nullptr, nullptr);
    DisposeWhenSafe(m_pIcon);
    m_pIcon = nullptr;
    return TRUE;
}

BOOL CNotifyIcon::IsVisible() const {
    return m_pIcon != nullptr && m_pIcon->isVisible();
}

BOOL CNotifyIcon::IsTrayAvailable() {
    const std::optional<bool>& available = TrayAvailableOverride();
    // A value set for testing wins over the toolkit's answer until it is reset to nullopt.
    return available.has_value() ? *available : QSystemTrayIcon::isSystemTrayAvailable();
}

void CNotifyIcon::SetTrayAvailableForTesting(std::optional<bool> available) {
    TrayAvailableOverride() = available;
}

void CNotifyIcon::SimulateMouse(UINT mouseMessage) {
    if (mouseMessage == 0 || m_pOwner == nullptr || !m_pOwner->IsWindow()) return;
    // The handler may call Remove; the scope makes that defer deleting the icon whose signal is
    // still being delivered.
    HandlerScope scope;
    m_pOwner->SendMessage(m_uCallbackMessage, 0, static_cast<LPARAM>(mouseMessage));
}
