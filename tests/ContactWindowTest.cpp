#include <gtest/gtest.h>

#include <QListWidget>
#include <QRect>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>

#include "platform/NotifyIcon.h"
#include "res/Resource.h"
#include "tests/support/EventLoop.h"
#include "tests/support/Instances.h"
#include "ui/KestrovaDlg.h"

namespace {

using std::chrono::milliseconds;

// A contact window on loopback with an empty scan range, with or without a
// notification area on the desktop.
class ContactWindowTest : public testing::TestWithParam<bool> {
  protected:
    ContactWindowTest() : m_settings(std::to_string(FreeLoopbackPort()) + " 2 1 127.0.0.\n") {
        CNotifyIcon::SetTrayAvailableForTesting(GetParam());
    }
    ~ContactWindowTest() override { CNotifyIcon::SetTrayAvailableForTesting(std::nullopt); }

    bool HasTray() const { return GetParam(); }

    Recorder m_recorder;
    SettingsDirectory m_settings;
};

TEST_P(ContactWindowTest, ShowsForASecondThenGoesAwayWithTheIconVisible) {
    Instance instance("127.0.0.2");
    CKestrovaDlg& dlg = instance.Dlg();
    EXPECT_TRUE(dlg.IsWindowVisible());
    EXPECT_TRUE(dlg.Tray().IsIconVisible());
    ASSERT_TRUE(RunEventsUntil([&] { return IsAway(dlg); }));
    EXPECT_EQ(!dlg.IsWindowVisible(), HasTray());
    EXPECT_TRUE(dlg.Tray().IsIconVisible());
}

TEST_P(ContactWindowTest, MinimisingGoesAwayAndADoubleClickOnTheIconComesBack) {
    Instance instance("127.0.0.2");
    CKestrovaDlg& dlg = instance.Dlg();
    ASSERT_TRUE(RunEventsUntil([&] { return IsAway(dlg); }));
    dlg.SendMessage(WM_TRAYNOTIFY, 0, WM_LBUTTONDBLCLK);
    EXPECT_TRUE(dlg.IsWindowVisible());
    EXPECT_FALSE(dlg.IsIconic());
    EXPECT_FALSE(dlg.Tray().IsIconVisible());

    dlg.OnSize(SIZE_MINIMIZED, 0, 0);
    EXPECT_TRUE(dlg.Tray().IsIconVisible());
    EXPECT_EQ(!dlg.IsWindowVisible(), HasTray());
}

TEST_P(ContactWindowTest, SingleAndRightClicksOnTheIconChangeNothing) {
    Instance instance("127.0.0.2");
    CKestrovaDlg& dlg = instance.Dlg();
    ASSERT_TRUE(RunEventsUntil([&] { return IsAway(dlg); }));
    for (LPARAM mouse : {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_RBUTTONUP}) {
        dlg.SendMessage(WM_TRAYNOTIFY, 0, mouse);
        EXPECT_TRUE(IsAway(dlg)) << mouse;
        EXPECT_TRUE(dlg.Tray().IsIconVisible()) << mouse;
    }
}

TEST_P(ContactWindowTest, DoubleClickInTheFirstSecondStillLeavesAWayBack) {
    Instance instance("127.0.0.2");
    CKestrovaDlg& dlg = instance.Dlg();
    dlg.SendMessage(WM_TRAYNOTIFY, 0, WM_LBUTTONDBLCLK);
    ASSERT_TRUE(RunEventsUntil([&] { return IsAway(dlg); }));
    EXPECT_TRUE(dlg.Tray().IsIconVisible());
}

TEST_P(ContactWindowTest, LaysOutGroupAndListInClientPixels) {
    struct LayoutCase {
        int cx, cy;
        QRect group;
        QRect list;
    };
    const LayoutCase cases[] = {
        {300, 400, QRect(7, 7, 286, 386), QRect(20, 30, 260, 350)},
        {300, 30, QRect(7, 7, 286, 36), QRect(20, 30, 260, 0)},
        {20, 400, QRect(7, 7, 21, 386), QRect(20, 30, 0, 350)},
    };
    Instance instance("127.0.0.2");
    CKestrovaDlg& dlg = instance.Dlg();
    for (const LayoutCase& c : cases) {
        dlg.OnSize(SIZE_RESTORED, c.cx, c.cy);
        EXPECT_EQ(dlg.GetDlgItem(IDC_CONTACT_GROUP)->GetSafeHwnd()->geometry(), c.group) << c.cx;
        EXPECT_EQ(dlg.GetDlgItem(IDC_CONTACT_LIST)->GetSafeHwnd()->geometry(), c.list) << c.cx;
    }
}

INSTANTIATE_TEST_SUITE_P(Tray, ContactWindowTest, testing::Values(true, false),
                         [](const auto& info) { return info.param ? "WithTray" : "WithoutTray"; });

struct EndingCase {
    const char* name;
    std::function<void(QWidget*)> end;
    int result;
};

class ContactWindowEndingTest : public testing::TestWithParam<EndingCase> {
  protected:
    ContactWindowEndingTest()
        : m_settings(std::to_string(FreeLoopbackPort()) + " 2 1 127.0.0.\n") {}
    Recorder m_recorder;
    SettingsDirectory m_settings;
};

TEST_P(ContactWindowEndingTest, EndsTheModalRunAndRemovesTheIcon) {
    CKestrovaDlg dlg;
    QTimer::singleShot(200, [&] { GetParam().end(dlg.GetSafeHwnd()); });
    EXPECT_EQ(dlg.DoModal(), GetParam().result);
    EXPECT_FALSE(dlg.Tray().IsIconVisible());
    EXPECT_FALSE(dlg.IsWindow());
}

const EndingCase kEndings[] = {
    {"Enter", [](QWidget* w) { QTest::keyClick(w, Qt::Key_Return); }, IDOK},
    {"EnterInTheContactList",
     [](QWidget* w) { QTest::keyClick(w->findChild<QListWidget*>(), Qt::Key_Return); }, IDOK},
    {"Escape", [](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); }, IDCANCEL},
    {"CloseBox", [](QWidget* w) { w->close(); }, IDCANCEL},
};

INSTANTIATE_TEST_SUITE_P(Keys, ContactWindowEndingTest, testing::ValuesIn(kEndings),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
