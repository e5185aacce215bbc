#pragma once

// The program's windows are dialogs made with the Qt::Window flag: the window
// manager treats them as normal windows, and the toolkit would still show
// them to assistive technology as dialogs. Once this is called, such a
// window is a frame to a screen reader, as it is to the desktop; message
// boxes stay alerts and other dialogs stay dialogs. Called once, after the
// application object exists.
void ShowDialogWindowsAsFrames();
