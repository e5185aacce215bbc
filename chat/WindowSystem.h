#pragma once

// The window system that the program's windows live on, as far as it changes
// what a window can ask of it.
enum class WindowSystem {
    X11,       // an X server of its own
    XWayland,  // the X server of a Wayland compositor
    Wayland,   // natively on a Wayland compositor
    Other,     // offscreen and the like
};

WindowSystem CurrentWindowSystem();
