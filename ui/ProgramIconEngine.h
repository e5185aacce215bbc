#pragma once

#include <QIcon>
#include <QIconEngine>

// The program's icon: 16, 32 and 48 pixels at the screen's scale.
QIcon ProgramIcon();

// The program's icon, drawn from its PNGs. It offers 16, 32 and 48 pixels.
// On a scaled screen the toolkit asks for each offered size times the scale,
// and the window manager gets all of them: every size asked for is drawn
// from the smallest PNG that is at least as large, so that each comes once
// and sharp, where an icon that held only its PNGs would give its largest
// one for every size above it.
class ProgramIconEngine : public QIconEngine {
  public:
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override;
    QIconEngine* clone() const override;
    QString key() const override;
};
