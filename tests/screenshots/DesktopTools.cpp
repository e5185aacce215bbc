#include "tests/screenshots/DesktopTools.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QStringList>
#include <QWidget>
#include <chrono>
#include <map>
#include <optional>

#include "tests/support/EventLoop.h"

namespace {

// What the tool printed, when it ran and succeeded.
std::optional<QString> Output(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(10000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        return std::nullopt;
    }
    return QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
}

QString WindowId(const QWidget& window) {
    return QString::number(window.winId());
}

// The last window of the root's list, bottom to top, as xprop prints it
// ("_NET_CLIENT_LIST_STACKING(WINDOW): window id # 0x600003, 0xa00034"); 0
// when there is none.
WId TopmostWindow() {
    const std::optional<QString> stacking =
        Output(QStringLiteral("xprop"), {"-root", "_NET_CLIENT_LIST_STACKING"});
    if (!stacking || !stacking->contains(u'#')) return 0;
    return stacking->section(u' ', -1).toULongLong(nullptr, 0);
}

// The window's place and size as the X server has them, in the toolkit's
// coordinates, from xwininfo's lines such as "  Absolute upper-left X:  561"
// and "  Width: 520".
std::optional<QRect> ServerGeometry(const QWidget& window) {
    const std::optional<QString> info =
        Output(QStringLiteral("xwininfo"), {"-id", WindowId(window)});
    if (!info) return std::nullopt;
    std::map<QString, int> values;
    for (const QString& line : info->split(u'\n')) {
        values[line.section(u':', 0, 0).trimmed()] = line.section(u':', 1).trimmed().toInt();
    }
    const qreal ratio = window.devicePixelRatioF();
    return QRect(qRound(values["Absolute upper-left X"] / ratio),
                 qRound(values["Absolute upper-left Y"] / ratio), qRound(values["Width"] / ratio),
                 qRound(values["Height"] / ratio));
}

// Scaled, the two round a frame's border each their own way.
bool Near(const QPoint& one, const QPoint& other) {
    return (one - other).manhattanLength() <= 2;
}

}  // namespace

// Until the window manager has framed a new window, the program's own
// placement takes a move for the framing and places the window once more:
// the window is moved again until it stays where it was put.
bool Arrange(QWidget& window, const QPoint& frameTopLeft, const QSize& size) {
    return RunEventsUntil(
        [&] {
            if (window.pos() != frameTopLeft || window.size() != size) {
                window.resize(size);
                window.move(frameTopLeft);
                return false;
            }
            return window.frameGeometry() != window.geometry() && IsWhereWindowManagerHasIt(window);
        },
        std::chrono::seconds(20));
}

bool IsWhereWindowManagerHasIt(const QWidget& window) {
    const std::optional<QRect> server = ServerGeometry(window);
    const QRect toolkit = window.geometry();
    return server && Near(server->topLeft(), toolkit.topLeft()) &&
           Near(server->bottomRight(), toolkit.bottomRight());
}

bool SaveWindow(const QWidget& window, const std::string& path) {
    const QPixmap picture = QGuiApplication::primaryScreen()->grabWindow(window.winId());
    return picture.save(QString::fromStdString(path));
}

bool SaveScreen(const std::string& path, const QRect& area) {
    const QPixmap picture = QGuiApplication::primaryScreen()->grabWindow(
        0, area.x(), area.y(), area.width(), area.height());
    return picture.save(QString::fromStdString(path));
}

bool MinimiseThroughWindowManager(const QWidget& window) {
    return Output(QStringLiteral("xdotool"), {"windowminimize", WindowId(window)}).has_value();
}

bool IsIconified(const QWidget& window) {
    const std::optional<QString> state =
        Output(QStringLiteral("xprop"), {"-id", WindowId(window), "WM_STATE"});
    return state && state->contains(QLatin1String("window state: Iconic"));
}

bool IsActiveInFront(const QWidget& window) {
    return Output(QStringLiteral("xdotool"), {"getactivewindow"}) == WindowId(window) &&
           TopmostWindow() == window.winId();
}

int NotificationsOnScreen() {
    const std::optional<QString> count = Output(QStringLiteral("dunstctl"), {"count", "displayed"});
    bool isNumber = false;
    const int shown = count ? count->toInt(&isNumber) : -1;
    return isNumber ? shown : -1;
}

// The daemon's window is its notification; the click lands inside its frame.
bool ClickNotification() {
    return Output(QStringLiteral("xdotool"),
                  {"search", "--onlyvisible", "--class", "Dunst", "mousemove", "--window", "%1",
                   "24", "12", "click", "1"})
        .has_value();
}
