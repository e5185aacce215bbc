#pragma once

#include <QObject>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <optional>

class QWidget;

// The frame rectangle moved to lie within the area; a frame larger than the
// area is first made smaller, but not below minimumSize plus the frame's
// decorations (decorations: the frame size less the client size).
QRect FitWithin(const QRect& frame, const QRect& area, const QSize& decorations,
                const QSize& minimumSize);

// Opens a window centred over its owner when the owner is shown, else on the
// screen, within the available area of that screen (made smaller if it must
// be). Until the window manager has framed the window its frame is a guess,
// so it is centred once more on the same point when the frame is known,
// at the show or at the first move after it; later moves are the user's.
class WindowPlacement : public QObject {
  public:
    // Watches the window's show and move events.
    explicit WindowPlacement(QWidget& window);

    // Before the window is shown.
    void Place(const QWidget* owner);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void Framed();

    QWidget& m_window;
    std::optional<QPoint> m_pendingCentre;
};
