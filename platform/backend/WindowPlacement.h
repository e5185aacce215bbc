#pragma once

#include <QPoint>
#include <QRect>

class QWidget;

// The frame rectangle moved to lie within the area; a frame larger than the
// area is first made smaller, but not below minimumSize plus the frame's
// decorations (decorations: the frame size less the client size).
QRect FitWithin(const QRect& frame, const QRect& area, const QSize& decorations,
                const QSize& minimumSize);

// Places a window that is about to be shown: centred over its owner when the
// owner is shown, else on the screen, and within the available area of that
// screen (made smaller if it must be). Returns the point it is centred on.
QPoint PlaceWindow(QWidget* window, const QWidget* owner);

// Once the window manager has framed the window: centres the frame on the
// point again and keeps it within the available area of that screen.
void PlaceFramedWindow(QWidget* window, const QPoint& centre);
