#include <gtest/gtest.h>

#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <vector>

#include "ui/ContactWindow.h"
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

TEST(TrayTest, TraySeamOverridesTheDesktop) {
    Tray::SetTrayAvailableForTesting(true);
    EXPECT_TRUE(Tray::IsTrayAvailable());
    Tray::SetTrayAvailableForTesting(false);
    EXPECT_FALSE(Tray::IsTrayAvailable());
    Tray::SetTrayAvailableForTesting(std::nullopt);
    EXPECT_EQ(Tray::IsTrayAvailable(), QSystemTrayIcon::isSystemTrayAvailable());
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
        tray.ActivateForTesting(reason);
        EXPECT_TRUE(visibleAtRequest.empty()) << reason;
    }
    tray.ActivateForTesting(QSystemTrayIcon::DoubleClick);
    EXPECT_EQ(visibleAtRequest, std::vector<bool>{true});
    EXPECT_FALSE(tray.IsIconVisible());
}

}  // namespace
