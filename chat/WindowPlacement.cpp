#include "chat/WindowPlacement.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <numeric>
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

// The spots of one axis: the coordinates whole steps away from a frame's
// own that keep its length within the area's.
struct Spots {
    int first;
    int count;
    int own;

    Spots(int position, int length, int areaStart, int areaLength, int step)
        : first(position - (position - areaStart) / step * step),
          count(std::max(1, (areaStart + areaLength - length - first) / step + 1)),
          own((position - first) / step) {}

    // The coordinate of the spot that many steps on from the frame's own.
    int At(int steps, int step) const { return first + (own + steps) % count * step; }
};

int Crowd(const QPoint& spot, const std::vector<QRect>& taken, int step) {
    return static_cast<int>(std::count_if(taken.begin(), taken.end(), [&](const QRect& frame) {
        const QPoint away = frame.topLeft() - spot;
        return std::abs(away.x()) < step && std::abs(away.y()) < step;
    }));
}

// The step of a cascade: at least the height of a title bar, so that the
// title of the window behind shows, and never less than a line of text where
// the window manager draws a thin title bar or none.
int CascadeStep(const QWidget& window, const QWidget* framed) {
    const int titleBar =
        framed == nullptr ? 0 : framed->geometry().y() - framed->frameGeometry().y();
    return std::max(titleBar, window.fontMetrics().height());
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

// After every spot of the diagonal through the frame's own has been tried
// (a round), the vertical steps go one further, so that the rounds together
// try every spot once.
QRect Cascade(const QRect& frame, const QRect& area, const std::vector<QRect>& taken, int step) {
    if (taken.empty() || step <= 0) return frame;
    const Spots across(frame.x(), frame.width(), area.x(), area.width(), step);
    const Spots down(frame.y(), frame.height(), area.y(), area.height(), step);
    const int round = std::lcm(across.count, down.count);
    QPoint best = frame.topLeft();
    int bestCrowd = INT_MAX;
    for (int steps = 0; steps < across.count * down.count && bestCrowd > 0; ++steps) {
        const QPoint spot(across.At(steps, step), down.At(steps + steps / round, step));
        const int crowd = Crowd(spot, taken, step);
        if (crowd < bestCrowd) {
            best = spot;
            bestCrowd = crowd;
        }
    }
    return frame.translated(best - frame.topLeft());
}

WindowPlacement::WindowPlacement(QWidget& window, TakenFrames takenFrames)
    : QObject(&window), m_window(window), m_takenFrames(std::move(takenFrames)) {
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
    SetFrameRect(window, Placed(frame, area, overOwner ? owner : nullptr), decorations);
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
    const QRect placed = Placed(frame, area, window);
    if (placed != window->frameGeometry()) SetFrameRect(window, placed, Decorations(window));
}

// The frame fitted within the area and cascaded past the taken frames, with
// the decorations and title bar of `framed`, the window whose frame is
// known (none when no frame is).
QRect WindowPlacement::Placed(const QRect& frame, const QRect& area, const QWidget* framed) const {
    const QSize decorations = framed == nullptr ? QSize() : Decorations(framed);
    const QRect fitted = FitWithin(frame, area, decorations, m_window.minimumSize());
    if (!m_takenFrames) return fitted;
    return Cascade(fitted, area, m_takenFrames(m_window), CascadeStep(m_window, framed));
}
