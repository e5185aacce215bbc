/*
 * Renders the program icon at the pixel size asked for. Painting converts its rectangle to device
 * pixels and takes the same path as a direct pixmap request, which answers from the application's
 * pixmap cache or, on a miss, loads and scales a PNG. The engine holds no state of its own, and
 * mode and state are ignored.
 */
#include "ui/ProgramIconEngine.h"

#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>
#include <algorithm>
#include <array>

namespace {

constexpr std::array kOfferedSizes = {16, 32, 48};
// Keep ascending: the search in Source takes the first match and falls back on the last entry.
constexpr std::array kDrawnSizes = {16, 32, 48, 64, 128, 256};

// The smallest PNG at least as large as the size, else the largest.
QPixmap Source(const QSize& size) {
    const int wanted = std::max(size.width(), size.height());
    // A size of 36 picks 48; 300 finds none and takes 256, which is then enlarged.
    const auto found = std::find_if(kDrawnSizes.begin(), kDrawnSizes.end(),
                                    [wanted](int drawn) { return drawn >= wanted; });
    const int drawn = found == kDrawnSizes.end() ? kDrawnSizes.back() : *found;
    return QPixmap(QStringLiteral(":/icons/kestrova-%1.png").arg(drawn));
}

}  // namespace

QIcon ProgramIcon() {
    return QIcon(new ProgramIconEngine);
}

void ProgramIconEngine::paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
                              QIcon::State state) {
    // A rectangle 16 wide at scale 1.5 fetches 24 pixels, which the painter maps back onto the 16.
    const qreal scale = painter->device()->devicePixelRatio();
    painter->drawPixmap(rect, pixmap(rect.size() * scale, mode, state));
}

QPixmap ProgramIconEngine::pixmap(const QSize& size, QIcon::Mode, QIcon::State) {
    if (size.isEmpty()) return QPixmap();
    const QString cacheKey =
        QStringLiteral("kestrova-icon-%1x%2").arg(size.width()).arg(size.height());
    QPixmap drawn;
    if (QPixmapCache::find(cacheKey, &drawn)) return drawn;
    drawn = Source(size);
    if (drawn.size() != size) {
        drawn = drawn.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    QPixmapCache::insert(cacheKey, drawn);
    return drawn;
}

QList<QSize> ProgramIconEngine::availableSizes(QIcon::Mode, QIcon::State) {
    QList<QSize> sizes;
    for (const int size : kOfferedSizes) sizes.append(QSize(size, size));
    return sizes;
}

QIconEngine* ProgramIconEngine::clone() const {
    return new ProgramIconEngine;
}

QString ProgramIconEngine::key() const {
    return QStringLiteral("ProgramIconEngine");
}
