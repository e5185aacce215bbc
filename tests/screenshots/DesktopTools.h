#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <string>

class QWidget;

// What the screenshots take of the X desktop, and what they ask of its
// window manager and notification daemon, through the same tools a user's
// scripts and the process tests use (xdotool, xprop, dunstctl).

bool SaveWindow(const QWidget& window, const std::string& path);
// The whole screen, or the area of it.
bool SaveScreen(const std::string& path, const QRect& area = QRect(0, 0, -1, -1));

// Puts the window's frame at the point with the window at the size, as the
// user would drag it there, and waits until the window manager has it there.
bool Arrange(QWidget& window, const QPoint& frameTopLeft, const QSize& size);
// Whether the window manager has the window where the toolkit has it.
bool IsWhereWindowManagerHasIt(const QWidget& window);

// Asks the window manager to iconify the window, as its title-bar button does.
bool MinimiseThroughWindowManager(const QWidget& window);
// Whether the window manager keeps the window iconified (its WM_STATE).
bool IsIconified(const QWidget& window);
// Whether the window is the desktop's active window and the topmost of the
// windows that the window manager stacks.
bool IsActiveInFront(const QWidget& window);

// How many notifications the daemon has on the screen; -1 when it cannot say.
int NotificationsOnScreen();
// Clicks the notification on the screen with the pointer.
bool ClickNotification();
