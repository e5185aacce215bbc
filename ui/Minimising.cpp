/*
 * Answers false under Wayland and XWayland, true otherwise.
 */
#include "ui/Minimising.h"

#include "chat/WindowSystem.h"

bool CanUndoMinimise() {
    const WindowSystem system = CurrentWindowSystem();
    return system != WindowSystem::Wayland && system != WindowSystem::XWayland;
}
