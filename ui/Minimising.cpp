#include "ui/Minimising.h"

#include <QGuiApplication>

// A program on XWayland is one on X11 whose environment names the Wayland
// display.
bool CanUndoMinimise() {
    const QString platform = QGuiApplication::platformName();
    if (platform.startsWith(QStringLiteral("wayland"))) return false;
    return platform != QStringLiteral("xcb") || qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}
