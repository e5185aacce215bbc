#pragma once

// Whether a window that the program minimises can be brought back. A Wayland
// client can ask to be minimised but never to be shown again: only the
// compositor's own taskbar could, and not every compositor has one (weston
// then loses the window for good). On X11 the program itself can restore it.
bool CanUndoMinimise();
