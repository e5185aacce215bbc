#include "platform/WindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace {

int Clamp(int position, int length, int areaStart, int areaLength) {
    return std::max(areaStart, std::min(position, areaStart + areaLength - length));
}

// Window managers may draw a one-pixel border around their frame, outside the
// frame geometry that the toolkit reports: the area keeps room for it.
QRect AvailableArea(const QPoint& point) {
    const QScreen* screen = QGuiApplication::screenAt(point);
    if (screen == nullptr) screen = QGuiApplication::primaryScreen();
    return screen == nullptr ? QRect() : screen->availableGeometry().adjusted(1, 1, -1, -1);
}

QSize Decorations(const QWidget* window) {
    return window->frameGeometry().size() - window->geometry().size();
}

// Applies a frame rectangle: the client size first, then the frame's place.
void SetFrameRect(QWidget* window, const QRect& frame, const QSize& decorations) {
    const QSize client = frame.size() - decorations;
    if (client != window->size()) window->resize(client);
    window->move(frame.topLeft());
}

// The window's own decorations where the platform knows them before the first
// show; where they come only with the window manager's frame, its owner's,
// when it has some, stand for them.
QSize ExpectedDecorations(const QWidget* window, const QWidget* owner) {
    const QSize own = Decorations(window);
    if (!own.isNull() || owner == nullptr || !owner->isVisible()) return own;
    return Decorations(owner);
}

}  // namespace

QRect FitWithin(const QRect& frame, const QRect& area, const QSize& decorations,
                const QSize& minimumSize) {
    const QSize smallest = minimumSize + decorations;
    const QSize size(std::max(std::min(frame.width(), area.width()), smallest.width()),
                     std::max(std::min(frame.height(), area.height()), smallest.height()));
    return QRect(Clamp(frame.x(), size.width(), area.x(), area.width()),
                 Clamp(frame.y(), size.height(), area.y(), area.height()), size.width(),
                 size.height());
}

// The frame, not the client area, is centred and kept within the area: the
// window manager places the frame where the window is moved to. The native
// window is made first, so that a platform that draws the frame itself has
// told its size.
void PlaceWindow(QWidget* window, const QWidget* owner) {
    window->winId();
    const bool overOwner = owner != nullptr && owner->isVisible();
    const QSize decorations = ExpectedDecorations(window, owner);
    const QRect area = AvailableArea(overOwner ? owner->frameGeometry().center()
                                               : AvailableArea(QPoint()).center());
    if (area.isEmpty()) return;
    const QPoint centre = overOwner ? owner->frameGeometry().center() : area.center();
    QRect frame(QPoint(), window->size() + decorations);
    frame.moveCenter(centre);
    SetFrameRect(window, FitWithin(frame, area, decorations, window->minimumSize()), decorations);
}

void KeepWithinScreen(QWidget* window) {
    const QRect frame = window->frameGeometry();
    const QRect area = AvailableArea(frame.center());
    if (area.isEmpty() || area.contains(frame)) return;
    const QSize decorations = Decorations(window);
    SetFrameRect(window, FitWithin(frame, area, decorations, window->minimumSize()), decorations);
}
