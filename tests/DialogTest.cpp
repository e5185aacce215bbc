/*
 * Exercises dialogs from the arithmetic that turns template units into pixels up to modal,
 * modeless and owned windows driven by key, close and window-state events. The window tests mostly
 * create a RecordingDialog, act on the widget behind it and compare the calls it recorded with the
 * expected ones. Effects that pass through the window system or a timer arrive later, so those
 * checks wait with RunEventsUntil. Owned dialogs need the application's main window to be set
 * before they are created.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <chrono>
#include <functional>
#include <ostream>
#include <string>

#include "platform/Button.h"
#include "platform/ListBox.h"
#include "platform/WinApp.h"
#include "platform/backend/DialogUnits.h"
#include "tests/support/EventLoop.h"
#include "tests/support/RecordingDialog.h"

namespace {

using std::chrono::milliseconds;
using SizeCall = RecordingDialog::SizeCall;

// The id must belong to a control of the dialog, as the result of GetDlgItem is used directly.
QWidget* ControlWidget(CWnd& dialog, int id) {
    return dialog.GetDlgItem(id)->GetSafeHwnd();
}

// Counts the window system's own notices of a window's state changes, which
// arrive after the change that the program asked for.
class WindowStateNotices : public QObject {
  public:
    // Counting starts here, so changes made before construction are left out. Qt drops the filter
    // by itself when this object is destroyed.
    explicit WindowStateNotices(QWindow* window) { window->installEventFilter(this); }
    int Count() const { return m_count; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // spontaneous() is true for events from the window system and false for those the toolkit
        // sends itself, which would otherwise be counted as well.
        if (event->type() == QEvent::WindowStateChange && event->spontaneous()) ++m_count;
        // The base class returns false, so the window still receives the event.
        return QObject::eventFilter(watched, event);
    }

  private:
    int m_count = 0;
};

// The average width is the alphabet's width over 26 pairs of letters, cut to a whole number and
// then halved with rounding up. A quarter of that width is one horizontal unit and an eighth of
// the height one vertical unit. In the first row 312 / 26 = 12 gives 6, so 200 units are 200 * 6 /
// 4 = 300 pixels, and 250 units down are 250 * 13 / 8 = 406.25, rounded to 406. Zero metrics must
// give zeros.
TEST(DialogUnitsTest, ScaleFromTheFontsAverageCharacterAndHeight) {
    struct UnitsCase {
        int alphabetWidth, lineHeight;
        int charWidth, charHeight;
        int pixelsX200, pixelsX7, pixelsY250, pixelsY7;
    };
    const UnitsCase cases[] = {
        {312, 13, 6, 13, 300, 11, 406, 11},  // 12 per pair of letters: exactly 6
        {338, 16, 7, 16, 350, 12, 500, 14},  // 13 per pair rounds up to 7
        {363, 15, 7, 15, 350, 12, 469, 13},  // 13.96 per pair is 13, still 7
        {259, 13, 5, 13, 250, 9, 406, 11},   // 9.96 per pair is 9: 5
        {0, 0, 0, 0, 0, 0, 0, 0},
    };
    for (const UnitsCase& c : cases) {
        const DialogUnits units(c.alphabetWidth, c.lineHeight);
        const std::string at = std::to_string(c.alphabetWidth) + "/" + std::to_string(c.lineHeight);
        EXPECT_EQ(units.CharWidth(), c.charWidth) << at;
        EXPECT_EQ(units.CharHeight(), c.charHeight) << at;
        EXPECT_EQ(units.ToPixelsX(200), c.pixelsX200) << at;
        EXPECT_EQ(units.ToPixelsX(7), c.pixelsX7) << at;
        EXPECT_EQ(units.ToPixelsY(250), c.pixelsY250) << at;
        EXPECT_EQ(units.ToPixelsY(7), c.pixelsY7) << at;
    }
}

// 7 * 6 / 4 is 10.5 and becomes 11, and with one or three negative operands -11, so the half moves
// away from zero on both sides. 1 / 3 goes down to 0 and 2 / 3 up to 1. A zero denominator returns
// -1 instead of dividing.
TEST(DialogUnitsTest, MulDivRoundsHalfAwayFromZero) {
    struct MulDivCase {
        int number, numerator, denominator, result;
    };
    const MulDivCase cases[] = {
        {7, 6, 4, 11},
        {5, 6, 4, 8},
        {-7, 6, 4, -11},
        {7, -6, 4, -11},
        {7, 6, -4, -11},
        {-7, 6, -4, 11},
        {1, 1, 3, 0},
        {2, 1, 3, 1},
        {0x40000000, 4, 8, 0x20000000},  // the product needs more than 32 bits
        {5, 1, 0, -1},
    };
    for (const MulDivCase& c : cases) {
        EXPECT_EQ(MulDiv(c.number, c.numerator, c.denominator), c.result)
            << c.number << "*" << c.numerator << "/" << c.denominator;
    }
}

// How a test ends (or tries to end) a modal run.
struct ModalCase {
    const char* name;
    std::function<void(RecordingDialog&)> atInit;
    std::function<void(RecordingDialog&)> whileRunning;
    // What DoModal must return. EndDialog passes its own value through without OnOK or OnCancel,
    // so those cases expect both counts to be 0.
    int result;
    int okCalls;
    int cancelCalls;
};

class ModalRunTest : public testing::TestWithParam<ModalCase> {};

TEST_P(ModalRunTest, EndsWithTheResultAndDestroysTheWindow) {
    const ModalCase& c = GetParam();
    RecordingDialog dialog;
    dialog.atInit = c.atInit;
    // A QPointer turns null when its widget is deleted, which lets the check after DoModal see
    // that the window is gone.
    QPointer<QWidget> window;
    // DoModal does not return until the dialog ends, so the steps are queued beforehand and run
    // from inside its event loop.
    QTimer::singleShot(0, [&] {
        window = dialog.GetSafeHwnd();
        ASSERT_TRUE(window != nullptr);
        EXPECT_TRUE(window->isVisible());
        c.whileRunning(dialog);
    });
    EXPECT_EQ(dialog.DoModal(), c.result);
    EXPECT_EQ(dialog.okCalls, c.okCalls);
    EXPECT_EQ(dialog.cancelCalls, c.cancelCalls);
    EXPECT_EQ(dialog.destroyCalls, 1);
    EXPECT_FALSE(dialog.IsWindow());
    EXPECT_TRUE(window == nullptr);
    for (const RecordingDialog::Command& command : dialog.commands) {
        EXPECT_NE(command.code, LBN_DBLCLK) << "Enter must not act as a double-click";
    }
}

// googletest finds this through the argument's namespace, so it must stay beside ModalCase;
// without it a failure would print the struct's raw bytes.
void PrintTo(const ModalCase& c, std::ostream* os) {
    *os << c.name;
}

void Nothing(RecordingDialog&) {}

// The steps of a case run in the modal loop, and the last one has to end it, or DoModal would not
// return. F1 shows this: the dialog must still be visible after it, so Escape follows. In the last
// case EndDialog(7) comes during initialisation, and DoModal must return 7 without running the
// second function.
const ModalCase kModalCases[] = {
    {"EnterInTheListBox", Nothing,
     [](RecordingDialog& d) {
         dynamic_cast<CListBox*>(d.GetDlgItem(IDC_CONTACT_LIST))->AddString("127.0.0.9");
         dynamic_cast<CListBox*>(d.GetDlgItem(IDC_CONTACT_LIST))->SetCurSel(0);
         QTest::keyClick(ControlWidget(d, IDC_CONTACT_LIST), Qt::Key_Return);
     },
     IDOK, 1, 0},
    {"KeypadEnter", Nothing,
     [](RecordingDialog& d) {
         QTest::keyClick(d.GetSafeHwnd(), Qt::Key_Enter, Qt::KeypadModifier);
     },
     IDOK, 1, 0},
    {"Escape", Nothing,
     [](RecordingDialog& d) { QTest::keyClick(d.GetSafeHwnd(), Qt::Key_Escape); }, IDCANCEL, 0, 1},
    {"CloseBox", Nothing, [](RecordingDialog& d) { d.GetSafeHwnd()->close(); }, IDCANCEL, 0, 1},
    {"F1DoesNothingThenEscape", Nothing,
     [](RecordingDialog& d) {
         QTest::keyClick(d.GetSafeHwnd(), Qt::Key_F1);
         EXPECT_TRUE(d.IsWindowVisible());
         QTest::keyClick(d.GetSafeHwnd(), Qt::Key_Escape);
     },
     IDCANCEL, 0, 1},
    {"EndDialogFromAHandler", Nothing, [](RecordingDialog& d) { d.EndDialog(42); }, 42, 0, 0},
    {"EndDialogInsideOnInitDialog", [](RecordingDialog& d) { d.EndDialog(7); },
     [](RecordingDialog&) { ADD_FAILURE() << "the modal run should not have started"; }, 7, 0, 0},
};

// The name becomes part of the test's name, so it must be unique and consist of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Endings, ModalRunTest, testing::ValuesIn(kModalCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ModelessDialogTest, BuildsTheTemplateWithTypedControlsCentredAndFocused) {
    RecordingDialog dialog;
    ASSERT_TRUE(dialog.Create(IDD_CONTACTS));
    QWidget* window = dialog.GetSafeHwnd();
    EXPECT_TRUE(dialog.IsWindowVisible());

    // The expected pixels are worked out from the font in use, because 200 by 250 units differ in
    // size from font to font; at 6 by 13 pixels per character they would be 300 by 406.
    const DialogUnits units = DialogUnits::OfFont(QApplication::font());
    EXPECT_EQ(window->size(), QSize(units.ToPixelsX(200), units.ToPixelsY(250)));
    // Centred once the window has its frame, whose size the platform tells
    // only when the window is shown.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_TRUE(RunEventsUntil([&] {
        return (window->geometry().center() - screen.center()).manhattanLength() <= 2;
    })) << "centred at "
        << window->geometry().center().x() << "," << window->geometry().center().y();

    CString text;
    dialog.GetWindowText(text);
    EXPECT_EQ(text, "Kestrova");
    EXPECT_NE(dynamic_cast<CListBox*>(dialog.GetDlgItem(IDC_CONTACT_LIST)), nullptr);
    CWnd* group = dialog.GetDlgItem(IDC_CONTACT_GROUP);
    ASSERT_NE(group, nullptr);
    group->GetWindowText(text);
    EXPECT_EQ(text, "Online contacts");
    EXPECT_EQ(group->GetDlgCtrlID(), IDC_CONTACT_GROUP);
    // This template has no such control, and an id that is not found gives null.
    EXPECT_EQ(dialog.GetDlgItem(IDC_SEND), nullptr);
    EXPECT_EQ(ControlWidget(dialog, IDC_CONTACT_LIST)->geometry(),
              QRect(units.ToPixelsX(15), units.ToPixelsY(20), units.ToPixelsX(174),
                    units.ToPixelsY(216)));

    EXPECT_EQ(window->focusWidget(), ControlWidget(dialog, IDC_CONTACT_LIST));
    // The list box, first in the template, lies above the group box that frames it.
    const QPoint inList = ControlWidget(dialog, IDC_CONTACT_LIST)->geometry().center();
    // childAt returns the innermost widget, here the list's viewport, so its parent is compared.
    // Were the group box on top, it would take the clicks meant for the list.
    EXPECT_EQ(window->childAt(inList)->parentWidget(), ControlWidget(dialog, IDC_CONTACT_LIST));
}

TEST(ModelessDialogTest, ShowsHidesMinimisesRestoresAndEnables) {
    RecordingDialog dialog;
    ASSERT_TRUE(dialog.Create(IDD_CONTACTS));
    // EnableWindow returns whether the window was disabled before the call: FALSE the first time,
    // TRUE when it is enabled again.
    EXPECT_EQ(dialog.EnableWindow(FALSE), FALSE);
    EXPECT_FALSE(dialog.IsWindowEnabled());
    EXPECT_EQ(dialog.EnableWindow(TRUE), TRUE);
    EXPECT_TRUE(dialog.IsWindowEnabled());

    // Maximised first, so that restoring from the minimised state has something other than the
    // normal size to go back to.
    dialog.GetSafeHwnd()->setWindowState(Qt::WindowMaximized);
    EXPECT_TRUE(dialog.ShowWindow(SW_MINIMIZE));
    EXPECT_TRUE(dialog.IsIconic());
    EXPECT_TRUE(dialog.ShowWindow(SW_HIDE));
    EXPECT_FALSE(dialog.IsWindowVisible());
    // ShowWindow returns whether the window was visible before, hence false after SW_HIDE. Showing
    // it changes nothing but visibility: it is still minimised.
    EXPECT_FALSE(dialog.ShowWindow(SW_SHOW));
    EXPECT_TRUE(dialog.IsWindowVisible());
    EXPECT_TRUE(dialog.IsIconic());
    dialog.ShowWindow(SW_RESTORE);
    EXPECT_FALSE(dialog.IsIconic());
    EXPECT_TRUE(dialog.GetSafeHwnd()->isMaximized()) << "back to the state before minimising";
    // Restoring goes one step at a time: the first call went from minimised to maximised, this one
    // goes on to normal.
    dialog.ShowWindow(SW_RESTORE);
    EXPECT_FALSE(dialog.GetSafeHwnd()->isMaximized());
}

TEST(ModelessDialogTest, ReportsSizeChangesAndMinimisingOnce) {
    RecordingDialog dialog;
    ASSERT_TRUE(dialog.Create(IDD_CONTACTS));
    const QSize initial = dialog.GetSafeHwnd()->size();
    const std::vector<SizeCall> atCreate = {{SIZE_RESTORED, initial.width(), initial.height()}};
    EXPECT_EQ(dialog.sizes, atCreate) << "the layout is made once, before the first show";
    ASSERT_TRUE(RunEventsUntil([&] { return dialog.GetSafeHwnd()->windowHandle()->isExposed(); }));
    // Leaves time for a late, repeated size report to turn up before the list is compared.
    RunEventsFor(milliseconds(50));
    EXPECT_EQ(dialog.sizes, atCreate) << "showing at the template's size is no change";
    dialog.sizes.clear();

    // Each step lets the window system's own notice of the change arrive
    // before the next one, as a user's steps would.
    dialog.GetSafeHwnd()->resize(300, 400);
    ASSERT_TRUE(RunEventsUntil([&] { return dialog.sizes.size() == 1; }));
    // Made after the resize, so that count 1 stands for the minimising and count 2 for the
    // restoring.
    WindowStateNotices notices(dialog.GetSafeHwnd()->windowHandle());
    dialog.ShowWindow(SW_MINIMIZE);
    ASSERT_TRUE(RunEventsUntil([&] { return notices.Count() == 1; }));
    dialog.ShowWindow(SW_RESTORE);
    ASSERT_TRUE(RunEventsUntil([&] { return notices.Count() == 2; }));
    RunEventsFor(milliseconds(50));
    const std::vector<SizeCall> expected = {
        {SIZE_RESTORED, 300, 400}, {SIZE_MINIMIZED, 0, 0}, {SIZE_RESTORED, 300, 400}};
    EXPECT_EQ(dialog.sizes, expected);

    dialog.GetSafeHwnd()->setWindowState(Qt::WindowMaximized);
    // The new state can be reported before the new size. Asking for a size other than 300 by 400
    // keeps the wait from ending on such an early report.
    ASSERT_TRUE(RunEventsUntil([&] {
        const QSize size = dialog.GetSafeHwnd()->size();
        return dialog.sizes.back() == SizeCall{SIZE_MAXIMIZED, size.width(), size.height()} &&
               size != QSize(300, 400);
    }));
}

TEST(ModelessDialogTest, TimersFireWithTheirIdsUntilKilled) {
    RecordingDialog dialog;
    ASSERT_TRUE(dialog.Create(IDD_CONTACTS));
    // The return value is the timer's own id; 0 would mean failure.
    EXPECT_EQ(dialog.SetTimer(7, 10), 7u);
    EXPECT_EQ(dialog.SetTimer(8, 10), 8u);
    auto fired = [&](UINT_PTR id) {
        return static_cast<size_t>(std::count(dialog.timers.begin(), dialog.timers.end(), id));
    };
    ASSERT_TRUE(RunEventsUntil([&] { return fired(7) >= 2 && fired(8) >= 2; }));
    // The two ids account for every recorded call, so no timer fired under another id.
    EXPECT_EQ(fired(7) + fired(8), dialog.timers.size());

    EXPECT_TRUE(dialog.KillTimer(7));
    // The first call removed the timer, so the second finds none to kill.
    EXPECT_FALSE(dialog.KillTimer(7));
    const auto firedBefore = fired(7);
    // Timer 8 serves as the clock: it has the same 10 ms period, so timer 7 would have fired too
    // if it were still running.
    ASSERT_TRUE(RunEventsUntil([&] { return fired(8) >= 5; }));
    EXPECT_EQ(fired(7), firedBefore);

    dialog.DestroyWindow();
    const size_t afterDestroy = dialog.timers.size();
    // Six periods of 10 ms, enough for a surviving timer to show itself.
    RunEventsFor(milliseconds(60));
    EXPECT_EQ(dialog.timers.size(), afterDestroy) << "timers end with the window";
    // A timer needs a window, so without one the call returns 0.
    EXPECT_EQ(dialog.SetTimer(9, 10), 0u);
}

// Owned windows: created without a parent they belong to the main window.
class OwnedDialogTest : public testing::Test {
  protected:
    OwnedDialogTest() {
        // googletest's ASSERT macros cannot be used in a constructor, hence EXPECT.
        EXPECT_TRUE(m_owner.Create(IDD_CONTACTS));
        // Has to come before the second Create, which takes the main window as the owner when no
        // parent is given.
        AfxGetApp()->m_pMainWnd = &m_owner;
        EXPECT_TRUE(m_owned.Create(IDD_CONTACTS));
        m_ownedWindow = m_owned.GetSafeHwnd();
    }
    // Runs before the members are destroyed, so the application never keeps a pointer to a dead
    // dialog for the next test.
    ~OwnedDialogTest() override { AfxGetApp()->m_pMainWnd = nullptr; }

    RecordingDialog m_owner;
    RecordingDialog m_owned;
    QPointer<QWidget> m_ownedWindow;
};

TEST_F(OwnedDialogTest, IsDestroyedWithItsOwner) {
    EXPECT_EQ(m_ownedWindow->parentWidget(), m_owner.GetSafeHwnd());
    // In the toolkit the owned dialog is a child of its owner's widget, yet it remains a top-level
    // window of its own.
    EXPECT_TRUE(m_ownedWindow->isWindow());
    m_owner.DestroyWindow();
    EXPECT_EQ(m_owned.destroyCalls, 1);
    EXPECT_FALSE(m_owned.IsWindow());
    EXPECT_EQ(m_owned.GetDlgItem(IDC_CONTACT_LIST), nullptr);
    // The handle is lost at once, but the widget itself may be deleted later from the event loop,
    // so this check waits.
    EXPECT_TRUE(RunEventsUntil([&] { return m_ownedWindow == nullptr; }));
}

TEST_F(OwnedDialogTest, LosesItsHandleWhenTheOwnersWidgetIsDeletedElsewhere) {
    // Deleting the widget goes round DestroyWindow and takes the child widgets with it at once.
    // Both dialogs must notice and drop their handles, or they would point at freed widgets.
    delete m_owner.GetSafeHwnd();
    EXPECT_FALSE(m_owner.IsWindow());
    EXPECT_FALSE(m_owned.IsWindow());
    EXPECT_TRUE(m_ownedWindow == nullptr);
}

TEST_F(OwnedDialogTest, HidesWhileTheOwnerIsMinimisedAndComesBackWithIt) {
    m_owner.ShowWindow(SW_MINIMIZE);
    EXPECT_FALSE(m_owned.IsWindowVisible());
    // Hiding and showing the minimised owner in between must not make it forget that the owned
    // window is to come back.
    m_owner.ShowWindow(SW_HIDE);
    m_owner.ShowWindow(SW_SHOW);
    m_owner.ShowWindow(SW_RESTORE);
    EXPECT_TRUE(m_owned.IsWindowVisible());
}

// A dialog that deletes itself when cancelled, from inside the key or close
// event that cancels it.
class SelfDeletingDialog : public CDialog {
  public:
    explicit SelfDeletingDialog(bool* deleted) : CDialog(IDD_CONTACTS), m_deleted(deleted) {}
    ~SelfDeletingDialog() override { *m_deleted = true; }
    // The order matters: the base class and DestroyWindow still need the object, and nothing may
    // touch a member after the delete. The caller's event code has to cope with the dialog being
    // gone on return.
    void OnCancel() override {
        CDialog::OnCancel();
        DestroyWindow();
        delete this;
    }

  private:
    // Points to a flag outside the dialog, which the test can still read after the deletion.
    bool* m_deleted;
};

TEST(SelfDeletingDialogTest, SurvivesDeletingItselfInsideItsOwnEvents) {
    for (const bool byCloseBox : {false, true}) {
        bool deleted = false;
        auto* dialog = new SelfDeletingDialog(&deleted);
        ASSERT_TRUE(dialog->Create(IDD_CONTACTS));
        QPointer<QWidget> window = dialog->GetSafeHwnd();
        if (byCloseBox) {
            window->close();
        } else {
            // From here on the dialog pointer is dangling; the test goes on with the flag and the
            // QPointer alone.
            QTest::keyClick(window, Qt::Key_Escape);
        }
        EXPECT_TRUE(deleted) << byCloseBox;
        // Right after the event the widget may still await its deletion, but it must no longer be
        // on screen.
        EXPECT_TRUE(window == nullptr || !window->isVisible()) << byCloseBox;
        EXPECT_TRUE(RunEventsUntil([&] { return window == nullptr; })) << byCloseBox;
    }
}

TEST(DefaultButtonTest, EnterClicksTheEnabledDefaultButtonOnly) {
    RecordingDialog dialog;
    ASSERT_TRUE(dialog.CreateIndirect(TestTemplate()));
    QWidget* edit = ControlWidget(dialog, kTestEdit);
    using Command = RecordingDialog::Command;

    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(dialog.commands, (std::vector<Command>{{kTestDefaultButton, BN_CLICKED}}));

    // Of the three attempts below, Enter and Click on the disabled default button add nothing, and
    // Click on the other button adds the second command.
    dialog.GetDlgItem(kTestDefaultButton)->EnableWindow(FALSE);
    QTest::keyClick(edit, Qt::Key_Return);
    dynamic_cast<CButton*>(dialog.GetDlgItem(kTestDefaultButton))->Click();
    dynamic_cast<CButton*>(dialog.GetDlgItem(kTestOtherButton))->Click();
    EXPECT_EQ(dialog.commands, (std::vector<Command>{{kTestDefaultButton, BN_CLICKED},
                                                     {kTestOtherButton, BN_CLICKED}}));
    // Enter did not fall back to OK while the default button was disabled, which would have hidden
    // the dialog.
    EXPECT_EQ(dialog.okCalls, 0);
    EXPECT_TRUE(dialog.IsWindowVisible());
}

TEST(DefaultButtonTest, WithoutOneEnterIsOkWhichHidesAModelessDialog) {
    RecordingDialog dialog;
    ASSERT_TRUE(dialog.Create(IDD_CONTACTS));
    QTest::keyClick(dialog.GetSafeHwnd(), Qt::Key_Return);
    EXPECT_EQ(dialog.okCalls, 1);
    EXPECT_FALSE(dialog.IsWindowVisible());
    // Outside a modal run OK hides the window without destroying it, so the handle stays valid.
    EXPECT_TRUE(dialog.IsWindow());
}

}  // namespace
