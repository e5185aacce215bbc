#include "platform/backend/WindowPlacement.h"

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

// Before the first show the window has no frame of its own: its owner's
// decorations, when it has some, stand for them.
QPoint PlaceWindow(QWidget* window, const QWidget* owner) {
    const bool overOwner = owner != nullptr && owner->isVisible();
    const QSize decorations = overOwner ? Decorations(owner) : QSize();
    const QPoint centre =
        overOwner ? owner->frameGeometry().center() : AvailableArea(QPoint()).center();
    const QRect area = AvailableArea(centre);
    if (area.isEmpty()) return QPoint();
    QRect frame(QPoint(), window->size() + decorations);
    frame.moveCenter(centre);
    SetFrameRect(window, FitWithin(frame, area, decorations, window->minimumSize()), decorations);
    return centre;
}

// The frame's size was a guess until now: the window is centred again on the
// same point with the frame it has.
void PlaceFramedWindow(QWidget* window, const QPoint& centre) {
    QRect frame = window->frameGeometry();
    frame.moveCenter(centre);
    const QRect area = AvailableArea(centre);
    if (area.isEmpty()) return;
    const QSize decorations = Decorations(window);
    const QRect placed = FitWithin(frame, area, decorations, window->minimumSize());
    if (placed != window->frameGeometry()) SetFrameRect(window, placed, decorations);
}
