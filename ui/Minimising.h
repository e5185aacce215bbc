#pragma once

// Whether a window that the program minimises can be found again. A Wayland
// client can ask to be minimised but never to be shown again, and only the
// compositor's own taskbar can bring it back: not every compositor has one
// (weston loses the window for good), natively or through XWayland. On X11
// the window manager or its panel always can.
bool CanUndoMinimise();
