#include "ui/Minimising.h"

#include <QGuiApplication>

bool CanUndoMinimise() {
    return !QGuiApplication::platformName().startsWith(QStringLiteral("wayland"));
}
