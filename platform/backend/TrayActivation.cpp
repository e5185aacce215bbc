/*
 * Translates tray icon activations into mouse messages and detects the kind of tray host, on which
 * the meaning of Trigger depends.
 */
#include "platform/backend/TrayActivation.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>

UINT MouseMessageFor(QSystemTrayIcon::ActivationReason reason, bool statusNotifierHost) {
    switch (reason) {
        case QSystemTrayIcon::DoubleClick:
            return WM_LBUTTONDBLCLK;
        case QSystemTrayIcon::Trigger:
            return statusNotifierHost ? WM_LBUTTONDBLCLK : WM_LBUTTONUP;
        case QSystemTrayIcon::Context:
            return WM_RBUTTONUP;
        default:
            return 0;
    }
}

bool IsStatusNotifierHostPresent() {
    // The first answer is kept, so a watcher that registers later goes unnoticed. Without a
    // session bus, or when the query fails, the answer is false.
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
