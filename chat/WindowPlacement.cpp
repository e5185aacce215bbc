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

int TitleBar(const QWidget* window) {
    return window->geometry().y() - window->frameGeometry().y();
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
int CascadeStep(const QWidget& window, int titleBar) {
    return std::max(titleBar, window.fontMetrics().height());
}

// Applies a frame rectangle: the client size first, then the frame's place.
void SetFrameRect(QWidget* window, const QRect& frame, const QSize& decorations) {
    const QSize client = frame.size() - decorations;
    if (client != window->size()) window->resize(client);
    window->move(frame.topLeft());
}

}  // namespace

// While the window manager reparents a window into its frame, the toolkit
// may report an empty frame, or one that starts where the window does:
// neither is the frame yet.
bool IsFrameOf(const QRect& frame, const QRect& client) {
    return frame.contains(client) && frame.topLeft() != client.topLeft();
}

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

// Before the first show the window has no frame of its own: its owner's,
// when it has one, stands for it. The window is moved even where it stands
// already, so that the toolkit does not place it once more as it shows.
void WindowPlacement::Place(const QWidget* owner) {
    const bool overOwner = owner != nullptr && owner->isVisible();
    m_guessedFrame = overOwner ? Frame{Decorations(owner), TitleBar(owner)} : Frame{};
    const QPoint centre =
        overOwner ? owner->frameGeometry().center() : AvailableArea(QPoint()).center();
    const std::optional<QRect> placed = Around(centre, m_guessedFrame);
    if (!placed) return;
    SetFrameRect(&m_window, *placed, m_guessedFrame.decorations);
    m_pendingCentre = centre;
    m_frameLooks = 0;
    m_placedSize = m_window.size();
}

// The show event comes before the toolkit has put the window where it was
// moved to, and before a window that sizes itself as it shows has done so:
// the window is looked at once the show has ended.
bool WindowPlacement::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show) QTimer::singleShot(0, this, &WindowPlacement::Shown);
    if (event->type() == QEvent::Move) Shown();
    return QObject::eventFilter(watched, event);
}

void WindowPlacement::Shown() {
    if (!m_pendingCentre || !m_window.isVisible()) return;
    const bool framed = IsFrameOf(m_window.frameGeometry(), m_window.geometry());
    if (!framed) LookForTheFrameAgain();
    if (!framed && m_window.size() == m_placedSize) return;
    const QPoint centre = *m_pendingCentre;
    if (framed) m_pendingCentre.reset();
    m_placedSize = m_window.size();
    const Frame frame =
        framed ? Frame{Decorations(&m_window), TitleBar(&m_window)} : m_guessedFrame;
    const std::optional<QRect> placed = Around(centre, frame);
    if (placed && *placed != m_window.frameGeometry()) {
        SetFrameRect(&m_window, *placed, frame.decorations);
    }
}

// A busy window manager may move the window into its frame before it says
// how large the frame is, and nothing moves the window once it has: until
// the frame is known the window is looked at again, for a while.
void WindowPlacement::LookForTheFrameAgain() {
    if (m_frameLooks >= kFrameLooks) return;
    ++m_frameLooks;
    QTimer::singleShot(kFrameLookInterval, this, &WindowPlacement::Shown);
}

// The window's frame centred on the point, fitted within the area of the
// screen there and cascaded past the taken frames; none without a screen.
std::optional<QRect> WindowPlacement::Around(const QPoint& centre, const Frame& frame) const {
    const QRect area = AvailableArea(centre);
    if (area.isEmpty()) return std::nullopt;
    QRect placed(QPoint(), m_window.size() + frame.decorations);
    placed.moveCenter(centre);
    placed = FitWithin(placed, area, frame.decorations, m_window.minimumSize());
    if (!m_takenFrames) return placed;
    return Cascade(placed, area, m_takenFrames(m_window), CascadeStep(m_window, frame.titleBar));
}
