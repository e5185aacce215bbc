#pragma once

#include <QObject>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <chrono>
#include <functional>
#include <optional>
#include <vector>

class QWidget;

// Whether the frame the toolkit reports is the window manager's frame
// around the client: it encloses the client, with its border or title bar
// above or left of it.
bool IsFrameOf(const QRect& frame, const QRect& client);

// The frame rectangle moved to lie within the area; a frame larger than the
// area is first made smaller, but not below minimumSize plus the frame's
// decorations (decorations: the frame size less the client size).
QRect FitWithin(const QRect& frame, const QRect& area, const QSize& decorations,
                const QSize& minimumSize);

// The frame moved down and right by steps, each way wrapping back within the
// area on its own, to the first spot that no taken frame's top-left corner
// is less than a step away from; where every spot is taken, to the first of
// the least crowded. The spots are the frame's own and those whole steps
// away from it in both directions that keep it within the area.
QRect Cascade(const QRect& frame, const QRect& area, const std::vector<QRect>& taken, int step);

// Opens a window centred over its owner when the owner is shown, else on the
// screen, within the available area of that screen (made smaller if it must
// be), cascaded from there past the frames of the windows it is not to
// cover. Until the window manager has framed the window its frame is a
// guess, so it is placed once more from the same point when the frame is
// known, at the show or at the first move after it; later moves are the
// user's. A window that takes its size only as it is shown, as a message
// box does, is placed again at the show with that size.
class WindowPlacement : public QObject {
  public:
    // The frames that the window is not to open over.
    using TakenFrames = std::function<std::vector<QRect>(const QWidget& window)>;

    // Watches the window's show and move events.
    explicit WindowPlacement(QWidget& window, TakenFrames takenFrames = {});

    // Before the window is shown.
    void Place(const QWidget* owner);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // What a frame adds to the window: its decorations, and the height of
    // its title bar.
    struct Frame {
        QSize decorations;
        int titleBar = 0;
    };

    void Shown();
    void LookForTheFrameAgain();
    std::optional<QRect> Around(const QPoint& centre, const Frame& frame) const;

    QWidget& m_window;
    TakenFrames m_takenFrames;
    // Set from Place until the frame is known: where the window is centred,
    // the frame it was given, and the size it had then.
    std::optional<QPoint> m_pendingCentre;
    Frame m_guessedFrame;
    QSize m_placedSize;
    // Looks for the frame after the show, at most two seconds' worth.
    static constexpr int kFrameLooks = 40;
    static constexpr std::chrono::milliseconds kFrameLookInterval{50};
    int m_frameLooks = 0;
};
