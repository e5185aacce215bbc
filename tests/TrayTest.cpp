#include <gtest/gtest.h>

#include <QAction>
#include <QIcon>
#include <QImage>
#include <QMenu>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <vector>

#include "tests/support/Instances.h"
#include "ui/ProgramIconEngine.h"
#include "ui/Tray.h"

namespace {

// A double-click always asks for the window; a StatusNotifierItem host
// reports no double-click, so there its single activation does. Nothing else
// does on either.
TEST(TrayTest, DoubleClickComesBackAndTriggerOnlyOnAStatusNotifierHost) {
    struct ActivationCase {
        QSystemTrayIcon::ActivationReason reason;
        bool statusNotifierHost;
        bool comeBack;
    };
    // All five reasons, each with both host values; only the Trigger pair differs between hosts.
    const ActivationCase cases[] = {
        {QSystemTrayIcon::DoubleClick, false, true},  {QSystemTrayIcon::DoubleClick, true, true},
        {QSystemTrayIcon::Trigger, false, false},     {QSystemTrayIcon::Trigger, true, true},
        {QSystemTrayIcon::Context, false, false},     {QSystemTrayIcon::Context, true, false},
        {QSystemTrayIcon::MiddleClick, false, false}, {QSystemTrayIcon::MiddleClick, true, false},
        {QSystemTrayIcon::Unknown, false, false},     {QSystemTrayIcon::Unknown, true, false},
    };
    for (const ActivationCase& c : cases) {
        EXPECT_EQ(Tray::IsComeBack(c.reason, c.statusNotifierHost), c.comeBack)
            << c.reason << " host " << c.statusNotifierHost;
    }
}

// The window manager gets every offered size drawn at the screen's scale;
// at no scale may two of them come out alike. At its own sizes the icon is
// its PNG as it is.
TEST(TrayTest, ProgramIconGivesEachSizeOnceAtEveryScale) {
    const QIcon icon = ProgramIcon();
    const QList<QSize> offered = icon.availableSizes();
    EXPECT_EQ(offered, (QList<QSize>{QSize(16, 16), QSize(32, 32), QSize(48, 48)}));
    for (const qreal scale : {1.0, 1.25, 1.5, 2.0, 3.0, 4.0}) {
        for (const QSize& size : offered) {
            const QPixmap pixmap = icon.pixmap(size, scale);
            EXPECT_EQ(pixmap.size(), size * scale) << size.width() << " at scale " << scale;
        }
    }
    for (const int size : {16, 32, 48, 64}) {
        const QImage png = QImage(QStringLiteral(":/icons/kestrova-%1.png").arg(size))
                               .convertToFormat(QImage::Format_ARGB32_Premultiplied);
        ASSERT_FALSE(png.isNull()) << size;
        EXPECT_EQ(icon.pixmap(QSize(size, size), 1.0)
                      .toImage()
                      .convertToFormat(QImage::Format_ARGB32_Premultiplied),
                  png)
            << size;
    }
}

TEST(TrayTest, IconIsVisibleExactlyWhileAskedToBe) {
    Tray tray(ProgramIcon());
    tray.SetIconVisible(false);
    EXPECT_FALSE(tray.IsIconVisible());
    tray.SetIconVisible(true);
    EXPECT_TRUE(tray.IsIconVisible());
    // Requests are not counted: after two shows in a row, the single hide below is enough.
    tray.SetIconVisible(true);
    EXPECT_TRUE(tray.IsIconVisible());
    tray.SetIconVisible(false);
    EXPECT_FALSE(tray.IsIconVisible());
    tray.SetIconVisible(true);
    EXPECT_TRUE(tray.IsIconVisible());
}

// The request may hide the icon from inside its handler, as the contact
// window's coming back does.
TEST(TrayTest, OnlyTheComeBackActivationAsksForTheWindow) {
    Tray tray(ProgramIcon());
    tray.SetIconVisible(true);
    std::vector<bool> visibleAtRequest;
    QObject::connect(&tray, &Tray::ComeBackRequested, [&] {
        visibleAtRequest.push_back(tray.IsIconVisible());
        tray.SetIconVisible(false);
    });
    for (const auto reason :
         {QSystemTrayIcon::Context, QSystemTrayIcon::MiddleClick, QSystemTrayIcon::Unknown}) {
        ActivateIcon(tray, reason);
        EXPECT_TRUE(visibleAtRequest.empty()) << reason;
    }
    ActivateIcon(tray, QSystemTrayIcon::DoubleClick);
    EXPECT_EQ(visibleAtRequest, std::vector<bool>{true});
    EXPECT_FALSE(tray.IsIconVisible());
}

// The mark is a red dot in the top right corner of every size, where the
// plain icon has none; the rest of the icon stays as it was.
TEST(TrayTest, UnreadMarkIsARedDotOnEverySize) {
    const QIcon plain = ProgramIcon();
    const QIcon marked = WithUnreadMark(plain);
    EXPECT_EQ(marked.availableSizes(), plain.availableSizes());
    const auto isMarkRed = [](QRgb pixel) {
        return qRed(pixel) > 200 && qGreen(pixel) < 60 && qBlue(pixel) < 60 && qAlpha(pixel) > 200;
    };
    for (const int size : {16, 32, 48}) {
        const QImage before = plain.pixmap(QSize(size, size), 1.0).toImage();
        const QImage after = marked.pixmap(QSize(size, size), 1.0).toImage();
        ASSERT_EQ(after.size(), QSize(size, size)) << size;
        const QPoint dotCentre(size - size / 4 - 1, size / 4);
        EXPECT_TRUE(isMarkRed(after.pixel(dotCentre))) << size;
        EXPECT_FALSE(isMarkRed(before.pixel(dotCentre))) << size;
        EXPECT_EQ(after.pixel(size / 4, size * 3 / 4), before.pixel(size / 4, size * 3 / 4))
            << size << ": away from the dot the icon is unchanged";
    }
}

// The icon stays while conversations wait unread, also when the contact
// window is up, and says how many wait.
TEST(TrayTest, UnreadConversationsKeepTheMarkedIconShown) {
    Tray tray(ProgramIcon());
    tray.SetIconVisible(false);
    EXPECT_EQ(tray.ToolTip(), QStringLiteral("Kestrova"));
    tray.SetUnreadConversations(1);
    EXPECT_TRUE(tray.IsIconVisible());
    EXPECT_TRUE(tray.IsMarked());
    EXPECT_EQ(tray.ToolTip(), QStringLiteral("Kestrova: 1 conversation with unread messages"));
    tray.SetUnreadConversations(3);
    EXPECT_EQ(tray.ToolTip(), QStringLiteral("Kestrova: 3 conversations with unread messages"));
    tray.SetIconVisible(true);
    tray.SetUnreadConversations(0);
    EXPECT_TRUE(tray.IsIconVisible()) << "the window is away behind it";
    EXPECT_FALSE(tray.IsMarked());
    tray.SetUnreadConversations(2);
    tray.Remove();
    EXPECT_FALSE(tray.IsIconVisible()) << "the program ends: the icon goes, marked or not";
}

TEST(TrayTest, MenuShowsKestrovaAndQuits) {
    Tray tray(ProgramIcon());
    int comeBack = 0;
    int quit = 0;
    QObject::connect(&tray, &Tray::ComeBackRequested, [&] { ++comeBack; });
    QObject::connect(&tray, &Tray::QuitRequested, [&] { ++quit; });
    const QList<QAction*> actions = tray.Menu().actions();
    ASSERT_EQ(actions.size(), 2);
    EXPECT_EQ(actions[0]->text(), QStringLiteral("Show Kestrova"));
    EXPECT_EQ(actions[1]->text(), QStringLiteral("Quit"));
    actions[0]->trigger();
    EXPECT_EQ(comeBack, 1);
    EXPECT_EQ(quit, 0);
    actions[1]->trigger();
    EXPECT_EQ(comeBack, 1);
    EXPECT_EQ(quit, 1);
}

}  // namespace
