#include "chat/WindowPlacement.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <utility>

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

WindowPlacement::WindowPlacement(QWidget& window) : QObject(&window), m_window(window) {
    window.installEventFilter(this);
}

// Before the first show the window has no frame of its own: its owner's
// decorations, when it has some, stand for them.
void WindowPlacement::Place(const QWidget* owner) {
    QWidget* const window = &m_window;
    const bool overOwner = owner != nullptr && owner->isVisible();
    const QSize decorations = overOwner ? Decorations(owner) : QSize();
    const QPoint centre =
        overOwner ? owner->frameGeometry().center() : AvailableArea(QPoint()).center();
    const QRect area = AvailableArea(centre);
    if (area.isEmpty()) return;
    QRect frame(QPoint(), window->size() + decorations);
    frame.moveCenter(centre);
    SetFrameRect(window, FitWithin(frame, area, decorations, window->minimumSize()), decorations);
    m_pendingCentre = centre;
}

// The show event comes before the toolkit has put the window where it was
// moved to: the frame is looked at once the show has ended.
bool WindowPlacement::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show) QTimer::singleShot(0, this, &WindowPlacement::Framed);
    if (event->type() == QEvent::Move) Framed();
    return QObject::eventFilter(watched, event);
}

void WindowPlacement::Framed() {
    QWidget* const window = &m_window;
    if (!m_pendingCentre || !window->isVisible() || window->frameGeometry() == window->geometry()) {
        return;
    }
    QRect frame = window->frameGeometry();
    frame.moveCenter(*std::exchange(m_pendingCentre, std::nullopt));
    const QRect area = AvailableArea(frame.center());
    if (area.isEmpty()) return;
    const QSize decorations = Decorations(window);
    const QRect placed = FitWithin(frame, area, decorations, window->minimumSize());
    if (placed != window->frameGeometry()) SetFrameRect(window, placed, decorations);
}
