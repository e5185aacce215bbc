#include <gtest/gtest.h>

#include <QSystemTrayIcon>

#include "platform/NotifyIcon.h"
#include "platform/backend/Icon.h"
#include "platform/backend/TrayActivation.h"
#include "tests/support/EventLoop.h"
#include "tests/support/RecordingDialog.h"

namespace {

constexpr UINT kCallback = WM_USER + 1;

TEST(TrayActivationTest, MapsActivationsToMouseMessages) {
    struct ActivationCase {
        QSystemTrayIcon::ActivationReason reason;
        bool statusNotifierHost;
        UINT message;
    };
    const ActivationCase cases[] = {
        {QSystemTrayIcon::DoubleClick, false, WM_LBUTTONDBLCLK},
        {QSystemTrayIcon::DoubleClick, true, WM_LBUTTONDBLCLK},
        {QSystemTrayIcon::Trigger, false, WM_LBUTTONUP},
        {QSystemTrayIcon::Trigger, true, WM_LBUTTONDBLCLK},
        {QSystemTrayIcon::Context, false, WM_RBUTTONUP},
        {QSystemTrayIcon::Context, true, WM_RBUTTONUP},
        {QSystemTrayIcon::MiddleClick, false, 0},
        {QSystemTrayIcon::Unknown, true, 0},
    };
    for (const ActivationCase& c : cases) {
        EXPECT_EQ(MouseMessageFor(c.reason, c.statusNotifierHost), c.message)
            << c.reason << " host " << c.statusNotifierHost;
    }
}

TEST(NotifyIconTest, TraySeamOverridesTheDesktop) {
    CNotifyIcon::SetTrayAvailableForTesting(true);
    EXPECT_TRUE(CNotifyIcon::IsTrayAvailable());
    CNotifyIcon::SetTrayAvailableForTesting(false);
    EXPECT_FALSE(CNotifyIcon::IsTrayAvailable());
    CNotifyIcon::SetTrayAvailableForTesting(std::nullopt);
    EXPECT_EQ(CNotifyIcon::IsTrayAvailable(), QSystemTrayIcon::isSystemTrayAvailable());
}

TEST(NotifyIconTest, ProgramIconHasAllItsSizes) {
    const HICON icon = AfxLoadIcon(IDR_MAINFRAME);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(AfxLoadIcon(IDR_MAINFRAME), icon) << "loaded once, kept by the layer";
    EXPECT_EQ(IconOf(icon).availableSizes(),
              (QList<QSize>{QSize(16, 16), QSize(32, 32), QSize(48, 48)}));
    EXPECT_EQ(AfxLoadIcon(4242), nullptr);
}

TEST(NotifyIconTest, AddShowHideRemove) {
    RecordingDialog owner;
    ASSERT_TRUE(owner.Create(IDD_CONTACTS));
    CNotifyIcon icon;
    EXPECT_FALSE(icon.Show()) << "nothing to show before Add";
    EXPECT_TRUE(icon.Add(&owner, kCallback, AfxLoadIcon(IDR_MAINFRAME)));
    EXPECT_TRUE(icon.IsVisible());
    EXPECT_FALSE(icon.Add(&owner, kCallback, AfxLoadIcon(IDR_MAINFRAME)));
    EXPECT_TRUE(icon.Hide());
    EXPECT_FALSE(icon.IsVisible());
    EXPECT_TRUE(icon.Show());
    EXPECT_TRUE(icon.IsVisible());
    EXPECT_TRUE(icon.Remove());
    EXPECT_FALSE(icon.IsVisible());
    EXPECT_FALSE(icon.Remove());
    EXPECT_FALSE(icon.Hide());
}

TEST(NotifyIconTest, MouseReachesTheOwnerAsTheCallbackMessage) {
    RecordingDialog owner;
    ASSERT_TRUE(owner.Create(IDD_CONTACTS));
    CNotifyIcon icon;
    ASSERT_TRUE(icon.Add(&owner, kCallback, AfxLoadIcon(IDR_MAINFRAME)));
    icon.SimulateMouse(WM_LBUTTONDBLCLK);
    icon.SimulateMouse(WM_RBUTTONUP);
    using Message = std::pair<UINT, LPARAM>;
    EXPECT_EQ(owner.messages,
              (std::vector<Message>{{kCallback, WM_LBUTTONDBLCLK}, {kCallback, WM_RBUTTONUP}}));

    // The owner may remove the icon from inside its handler.
    owner.onMessage = [&] { icon.Remove(); };
    icon.SimulateMouse(WM_LBUTTONDBLCLK);
    EXPECT_FALSE(icon.IsVisible());
    RunEventsFor(std::chrono::milliseconds(20));

    owner.messages.clear();
    CNotifyIcon orphan;
    ASSERT_TRUE(orphan.Add(&owner, kCallback, AfxLoadIcon(IDR_MAINFRAME)));
    owner.DestroyWindow();
    orphan.SimulateMouse(WM_LBUTTONDBLCLK);
    EXPECT_TRUE(owner.messages.empty()) << "no window, no message";
}

}  // namespace
