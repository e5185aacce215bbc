#include "chat/WindowSystem.h"

#include <QGuiApplication>

// A program on XWayland is one on X whose environment names the Wayland
// display.
WindowSystem CurrentWindowSystem() {
    const QString platform = QGuiApplication::platformName();
    if (platform.startsWith(QLatin1String("wayland"))) return WindowSystem::Wayland;
    if (platform != QLatin1String("xcb")) return WindowSystem::Other;
    return qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ? WindowSystem::X11
                                                          : WindowSystem::XWayland;
}
