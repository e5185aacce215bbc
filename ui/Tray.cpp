#include "ui/Tray.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QGuiApplication>

namespace {

std::optional<bool>& TrayAvailableOverride() {
    static std::optional<bool> available;
    return available;
}

// Tray icons live on a StatusNotifierItem host when a StatusNotifierWatcher
// is registered on the session bus. Asked once per process.
bool IsStatusNotifierHostPresent() {
    static const bool present = [] {
        const QDBusConnection bus = QDBusConnection::sessionBus();
        const QDBusConnectionInterface* busInterface =
            bus.isConnected() ? bus.interface() : nullptr;
        return busInterface != nullptr &&
               busInterface->isServiceRegistered(QStringLiteral("org.kde.StatusNotifierWatcher"))
                   .value();
    }();
    return present;
}

// Only the X11 icon waits for a notification area to appear; on Wayland an
// icon needs a StatusNotifierItem host, and the toolkit warns when it is
// shown without one.
bool CanHaveIcon() {
    return !QGuiApplication::platformName().startsWith(QStringLiteral("wayland")) ||
           IsStatusNotifierHostPresent();
}

}  // namespace

void Tray::SetIconVisible(bool visible) {
    if (m_icon == nullptr) {
        if (!visible || !CanHaveIcon()) return;
        m_icon = std::make_unique<QSystemTrayIcon>(m_image);
        connect(m_icon.get(), &QSystemTrayIcon::activated, this, &Tray::OnActivated);
    }
    m_icon->setVisible(visible);
}

bool Tray::IsComeBack(QSystemTrayIcon::ActivationReason reason, bool statusNotifierHost) {
    return reason == QSystemTrayIcon::DoubleClick ||
           (reason == QSystemTrayIcon::Trigger && statusNotifierHost);
}

bool Tray::IsTrayAvailable() {
    const std::optional<bool>& available = TrayAvailableOverride();
    return available.has_value() ? *available : QSystemTrayIcon::isSystemTrayAvailable();
}

void Tray::SetTrayAvailableForTesting(std::optional<bool> available) {
    TrayAvailableOverride() = available;
}

void Tray::ActivateForTesting(QSystemTrayIcon::ActivationReason reason) {
    OnActivated(reason);
}

void Tray::OnActivated(QSystemTrayIcon::ActivationReason reason) {
    const bool host = reason == QSystemTrayIcon::Trigger && IsStatusNotifierHostPresent();
    if (IsComeBack(reason, host)) emit ComeBackRequested();
}
