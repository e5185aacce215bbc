#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QRect>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTest>
#include <QWidget>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "chat/ChatWindow.h"
#include "tests/support/EventLoop.h"
#include "tests/support/Instances.h"
#include "tests/support/MessageBoxes.h"
#include "tests/support/RawPeer.h"
#include "ui/ContactWindow.h"
#include "ui/Tray.h"

namespace {

std::string Shown(const QRect& rect) {
    return std::to_string(rect.x()) + "," + std::to_string(rect.y()) + " " +
           std::to_string(rect.width()) + "x" + std::to_string(rect.height());
}

QRect AvailableArea() {
    return QGuiApplication::primaryScreen()->availableGeometry();
}

// Within two pixels: the placement keeps a pixel free for a window manager's
// border, and halves round.
bool IsNear(const QPoint& a, const QPoint& b) {
    return (a - b).manhattanLength() <= 2;
}

// The window goes away when its first second has passed; a double-click on
// the icon brings it back, to stay until the user sends it away.
void WaitUntilAwayAndComeBack(ContactWindow& window) {
    ASSERT_TRUE(RunEventsUntil([&] { return IsAway(window); }));
    ActivateIcon(window.TrayIcon(), QSystemTrayIcon::DoubleClick);
    ASSERT_FALSE(IsAway(window));
}

// A contact window on loopback with an empty scan range, with or without a
// notification area on the desktop.
class ContactWindowTest : public testing::TestWithParam<bool> {
  protected:
    ContactWindowTest() : m_settings(std::to_string(FreeLoopbackPort()) + " 2 1 127.0.0.\n") {}

    bool HasTray() const { return GetParam(); }

    Recorder m_recorder;
    SettingsDirectory m_settings;
};

TEST_P(ContactWindowTest, ShowsForASecondThenGoesAwayWithTheIconVisible) {
    Instance instance("127.0.0.2", TestDesktopWithTray(HasTray()));
    ContactWindow& window = instance.Window();
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(window.isMinimized());
    EXPECT_TRUE(window.TrayIcon().IsIconVisible());
    ASSERT_TRUE(RunEventsUntil([&] { return IsAway(window); }));
    EXPECT_EQ(!window.isVisible(), HasTray()) << "without a tray it is minimised instead";
    EXPECT_EQ(window.isMinimized(), !HasTray());
    EXPECT_TRUE(window.TrayIcon().IsIconVisible());
}

TEST_P(ContactWindowTest, MinimisingGoesAwayAndADoubleClickOnTheIconComesBack) {
    Instance instance("127.0.0.2", TestDesktopWithTray(HasTray()));
    ContactWindow& window = instance.Window();
    ASSERT_NO_FATAL_FAILURE(WaitUntilAwayAndComeBack(window));
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(window.isMinimized());
    EXPECT_FALSE(window.TrayIcon().IsIconVisible());

    window.setWindowState(window.windowState() | Qt::WindowMinimized);
    EXPECT_TRUE(IsAway(window));
    EXPECT_TRUE(window.TrayIcon().IsIconVisible());
    EXPECT_EQ(!window.isVisible(), HasTray());

    ActivateIcon(window.TrayIcon(), QSystemTrayIcon::DoubleClick);
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(window.isMinimized());
    EXPECT_FALSE(window.TrayIcon().IsIconVisible());
}

// On a desktop whose tray is no StatusNotifierItem host (the test's session
// bus is none), where a single click is not the way back.
TEST_P(ContactWindowTest, SingleAndRightClicksOnTheIconChangeNothing) {
    setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
    Instance instance("127.0.0.2", TestDesktopWithTray(HasTray()));
    ContactWindow& window = instance.Window();
    ASSERT_TRUE(RunEventsUntil([&] { return IsAway(window); }));
    for (const auto reason :
         {QSystemTrayIcon::Trigger, QSystemTrayIcon::Context, QSystemTrayIcon::MiddleClick}) {
        ActivateIcon(window.TrayIcon(), reason);
        EXPECT_TRUE(IsAway(window)) << reason;
        EXPECT_TRUE(window.TrayIcon().IsIconVisible()) << reason;
    }
}

TEST_P(ContactWindowTest, DoubleClickInTheFirstSecondStillLeavesAWayBack) {
    Instance instance("127.0.0.2", TestDesktopWithTray(HasTray()));
    ContactWindow& window = instance.Window();
    ActivateIcon(window.TrayIcon(), QSystemTrayIcon::DoubleClick);
    ASSERT_TRUE(RunEventsUntil([&] { return IsAway(window); }));
    EXPECT_TRUE(window.TrayIcon().IsIconVisible());
}

// Opens in the middle of the screen, made smaller if the screen is, with the
// keyboard in the list. The window is centred again once it has its frame,
// whose size the platform tells only when the window is shown.
TEST_P(ContactWindowTest, LaysOutCentredOnTheScreenWithTheListFocused) {
    Instance instance("127.0.0.2", TestDesktopWithTray(HasTray()));
    ContactWindow& window = instance.Window();
    EXPECT_EQ(window.windowTitle(), "Kestrova");
    EXPECT_EQ(window.focusWidget(), &window.List());
    const QRect area = AvailableArea();
    EXPECT_TRUE(RunEventsUntil([&] {
        return IsNear(window.frameGeometry().center(), area.center());
    })) << Shown(window.frameGeometry())
        << " in " << Shown(area);
    EXPECT_TRUE(area.contains(window.frameGeometry()))
        << Shown(window.frameGeometry()) << " in " << Shown(area);
}

// The group box "Online contacts" frames the list inside the client area,
// neither smaller than it needs to show itself whole, from the smallest size
// the window takes (asked to be 1 by 1) to a large one; the list shows
// three rows of the widest address whole (a row the test puts in the view).
TEST_P(ContactWindowTest, LaysOutTheListInItsGroupInsideTheWindow) {
    Instance instance("127.0.0.2", TestDesktopWithTray(HasTray()));
    ContactWindow& window = instance.Window();
    ASSERT_NO_FATAL_FAILURE(WaitUntilAwayAndComeBack(window));
    auto* group = window.findChild<QGroupBox*>();
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->title(), "Online contacts");
    QListWidget& list = window.List();
    ASSERT_EQ(list.parentWidget(), group);
    const QString widest = QStringLiteral("255.255.255.255");
    list.addItem(widest);
    const QListWidgetItem* row = list.item(0);

    for (const QSize asked :
         {window.size(), QSize(1, 1), QSize(20, 400), QSize(300, 30), QSize(300, 400)}) {
        window.resize(asked);
        const QSize expected = asked.expandedTo(window.minimumSize());
        ASSERT_TRUE(RunEventsUntil([&] { return window.size() == expected; }))
            << asked.width() << "x" << asked.height();
        window.layout()->activate();
        SCOPED_TRACE(testing::Message() << expected.width() << "x" << expected.height());
        EXPECT_TRUE(window.rect().contains(group->geometry())) << Shown(group->geometry());
        EXPECT_TRUE(group->contentsRect().contains(list.geometry()))
            << Shown(list.geometry()) << " in " << Shown(group->contentsRect());
        EXPECT_GE(group->width(), group->minimumSizeHint().width()) << "the title shows whole";
        EXPECT_GE(group->height(), group->minimumSizeHint().height());
        EXPECT_GE(list.width(), list.minimumSizeHint().width());
        EXPECT_GE(list.height(), list.minimumSizeHint().height());
        const QRect rowRect = list.visualItemRect(row);
        EXPECT_TRUE(list.viewport()->rect().contains(rowRect)) << Shown(rowRect);
        EXPECT_GE(rowRect.width(), list.fontMetrics().horizontalAdvance(widest));
        EXPECT_GE(list.viewport()->height(), 3 * rowRect.height());
    }
}

// Over the contact window when it is shown, where no other chat window
// stands, on the screen always, made to fit against its edge when centring
// would push it out.
TEST_P(ContactWindowTest, ChatWindowsOpenCentredOverTheShownContactWindow) {
    Instance instance("127.0.0.2", TestDesktopWithTray(HasTray()));
    ContactWindow& window = instance.Window();
    ASSERT_NO_FATAL_FAILURE(WaitUntilAwayAndComeBack(window));
    RawPeer five(window, "127.0.0.5");
    RawPeer six(window, "127.0.0.6");
    const QRect area = AvailableArea();

    instance.DoubleClickLine(0);
    ChatWindow* centred = instance.ChatTitled("127.0.0.5");
    ASSERT_NE(centred, nullptr);
    EXPECT_TRUE(IsNear(centred->frameGeometry().center(), window.frameGeometry().center()))
        << Shown(centred->frameGeometry()) << " over " << Shown(window.frameGeometry());
    EXPECT_TRUE(area.contains(centred->frameGeometry())) << Shown(centred->frameGeometry());

    window.move(area.topLeft());
    ASSERT_TRUE(RunEventsUntil([&] { return window.frameGeometry().topLeft() == area.topLeft(); }));
    instance.DoubleClickLine(1);
    ChatWindow* atTheEdge = instance.ChatTitled("127.0.0.6");
    ASSERT_NE(atTheEdge, nullptr);
    const QRect frame = atTheEdge->frameGeometry();
    const QPoint over = window.frameGeometry().center();
    EXPECT_TRUE(area.contains(frame)) << Shown(frame);
    EXPECT_LE(frame.left() - area.left(), 2) << Shown(frame) << " against the left edge";
    EXPECT_LE(std::abs(frame.center().y() - over.y()), 2)
        << Shown(frame) << " centred at height " << over.y();
}

// Every further chat window opens a step down and right of the one before,
// wrapping back within the screen at its edges: however many are open, each
// is on the screen and none opens less than a line of text from another.
TEST_P(ContactWindowTest, ChatWindowsCascadeWithinTheScreen) {
    Instance instance("127.0.0.2", TestDesktopWithTray(HasTray()));
    ContactWindow& window = instance.Window();
    ASSERT_NO_FATAL_FAILURE(WaitUntilAwayAndComeBack(window));
    const QRect area = AvailableArea();
    std::vector<QRect> frames;
    for (int host = 1; host <= 20; ++host) {
        ChatWindow& chat = window.Chats().Add(QStringLiteral("10.0.0.%1").arg(host));
        chat.Open(false);
        const QRect frame = chat.frameGeometry();
        const int step = chat.fontMetrics().height();
        SCOPED_TRACE(testing::Message() << "window " << host << " at " << Shown(frame));
        EXPECT_TRUE(area.contains(frame));
        for (const QRect& other : frames) {
            EXPECT_TRUE(std::abs(frame.x() - other.x()) >= step ||
                        std::abs(frame.y() - other.y()) >= step)
                << "over " << Shown(other);
        }
        frames.push_back(frame);
    }
    EXPECT_TRUE(IsNear(frames[0].center(), window.frameGeometry().center())) << Shown(frames[0]);
    EXPECT_GT(frames[1].x(), frames[0].x());
    EXPECT_GT(frames[1].y(), frames[0].y());
    EXPECT_TRUE(std::any_of(frames.begin(), frames.end(), [&](const QRect& frame) {
        return frame.x() < frames[0].x() || frame.y() < frames[0].y();
    })) << "the cascade wraps back at the edge of the screen";
}

// A chat window that a message opens while the contact window is away opens
// on the screen, in its middle when the contact window is in the tray.
TEST_P(ContactWindowTest, ChatWindowsOpenOnTheScreenWhileTheContactWindowIsAway) {
    Instance instance("127.0.0.2", TestDesktopWithTray(HasTray()));
    ContactWindow& window = instance.Window();
    ASSERT_TRUE(RunEventsUntil([&] { return IsAway(window); }));
    RawPeer peer(window, "127.0.0.5");
    ASSERT_TRUE(peer.Write(std::string("while away") + '\0'));
    ASSERT_TRUE(RunEventsUntil([&] { return FirstChat(window) != nullptr; }));
    const QRect area = AvailableArea();
    const QRect frame = FirstChat(window)->frameGeometry();
    EXPECT_TRUE(area.contains(frame)) << Shown(frame);
    if (HasTray()) {
        EXPECT_TRUE(IsNear(frame.center(), area.center())) << Shown(frame);
    }
}

// A chat window opened by the user takes the keyboard in its message box;
// one opened by a message has its box ready for when the user comes to it.
// (That a message's window does not take the keyboard from the window the
// user types in needs a window manager: tests/process/chat_focus.sh.)
TEST_P(ContactWindowTest, ChatWindowsHaveTheMessageBoxFocused) {
    Instance instance("127.0.0.2", TestDesktopWithTray(HasTray()));
    ContactWindow& window = instance.Window();
    ASSERT_NO_FATAL_FAILURE(WaitUntilAwayAndComeBack(window));
    RawPeer five(window, "127.0.0.5");
    RawPeer six(window, "127.0.0.6");

    instance.DoubleClickLine(0);
    ChatWindow* opened = instance.ChatTitled("127.0.0.5");
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->focusWidget(), &opened->MessageBox());
    ASSERT_TRUE(RunEventsUntil([&] { return QApplication::activeWindow() == opened; }));
    EXPECT_EQ(QApplication::focusWidget(), &opened->MessageBox());

    ASSERT_TRUE(six.Write(std::string("hello") + '\0'));
    ASSERT_TRUE(RunEventsUntil([&] { return instance.ChatTitled("127.0.0.6") != nullptr; }));
    ChatWindow* arrived = instance.ChatTitled("127.0.0.6");
    EXPECT_EQ(arrived->focusWidget(), &arrived->MessageBox());
}

// While the user has the contact window minimised its chat windows hide with
// it, and come back with it. A message into one of them meanwhile marks the
// tray icon; asked for (from its notification), that conversation alone
// comes forward and is read, while the contact window stays away.
TEST_P(ContactWindowTest, ChatWindowsHideWhileTheUserMinimisesAndComeBackWithIt) {
    Instance instance("127.0.0.2", TestDesktopWithTray(HasTray()));
    ContactWindow& window = instance.Window();
    ASSERT_NO_FATAL_FAILURE(WaitUntilAwayAndComeBack(window));
    RawPeer five(window, "127.0.0.5");
    RawPeer six(window, "127.0.0.6");
    instance.DoubleClickLine(0);
    instance.DoubleClickLine(1);
    const std::vector<ChatWindow*> chats = {instance.ChatTitled("127.0.0.5"),
                                            instance.ChatTitled("127.0.0.6")};
    for (ChatWindow* chat : chats) ASSERT_TRUE(chat != nullptr && chat->isVisible());

    window.setWindowState(window.windowState() | Qt::WindowMinimized);
    ASSERT_TRUE(IsAway(window));
    for (ChatWindow* chat : chats)
        EXPECT_FALSE(chat->isVisible()) << chat->PeerAddress().toStdString();

    ASSERT_TRUE(five.Write(std::string("while away") + '\0'));
    ASSERT_TRUE(RunEventsUntil([&] { return chats[0]->HasUnread(); }));
    EXPECT_FALSE(chats[0]->isVisible());
    EXPECT_TRUE(window.TrayIcon().IsMarked());
    window.BringConversationForward(QStringLiteral("127.0.0.5"));
    EXPECT_TRUE(chats[0]->isVisible());
    EXPECT_FALSE(chats[0]->HasUnread());
    EXPECT_FALSE(window.TrayIcon().IsMarked());
    EXPECT_FALSE(chats[1]->isVisible());
    EXPECT_TRUE(IsAway(window));

    ActivateIcon(window.TrayIcon(), QSystemTrayIcon::DoubleClick);
    ASSERT_FALSE(IsAway(window));
    for (ChatWindow* chat : chats)
        EXPECT_TRUE(chat->isVisible()) << chat->PeerAddress().toStdString();
}

// The program sending the window away (into the tray, or minimised where
// there is none) leaves the chat windows where they are.
TEST_P(ContactWindowTest, ChatWindowsStayShownWhenTheProgramSendsTheWindowAway) {
    Instance instance("127.0.0.2", TestDesktopWithTray(HasTray()));
    ContactWindow& window = instance.Window();
    ASSERT_NO_FATAL_FAILURE(WaitUntilAwayAndComeBack(window));
    RawPeer peer(window, "127.0.0.5");
    instance.DoubleClickLine(0);
    ChatWindow* chat = instance.ChatTitled("127.0.0.5");
    ASSERT_NE(chat, nullptr);

    window.GoToTray();
    ASSERT_TRUE(IsAway(window));
    EXPECT_EQ(window.isMinimized(), !HasTray());
    EXPECT_TRUE(chat->isVisible());
    RunEventsFor(std::chrono::milliseconds(50));
    EXPECT_TRUE(chat->isVisible());

    ActivateIcon(window.TrayIcon(), QSystemTrayIcon::DoubleClick);
    EXPECT_TRUE(chat->isVisible());
}

// The window is destroyed from inside the key or close event that closed
// it, once that event is done; the contact opens a new one.
TEST_P(ContactWindowTest, ChatWindowClosedFromItsOwnEventGoesSafely) {
    Instance instance("127.0.0.2", TestDesktopWithTray(HasTray()));
    ContactWindow& window = instance.Window();
    RawPeer peer(window, "127.0.0.5");
    for (const bool byCloseBox : {false, true}) {
        instance.DoubleClickLine(0);
        QPointer<ChatWindow> chat = FirstChat(window);
        ASSERT_FALSE(chat.isNull());
        if (byCloseBox) {
            chat->close();
        } else {
            QTest::keyClick(chat, Qt::Key_Escape);
        }
        EXPECT_TRUE(chat.isNull() || !chat->isVisible()) << byCloseBox;
        EXPECT_TRUE(window.Chats().Windows().empty()) << byCloseBox;
        EXPECT_TRUE(RunEventsUntil([&] { return chat.isNull(); })) << byCloseBox;
    }
    instance.DoubleClickLine(0);
    ASSERT_NE(FirstChat(window), nullptr);
    EXPECT_EQ(window.Links().LinkedConnection("127.0.0.5"), peer.Connection());
}

INSTANTIATE_TEST_SUITE_P(Tray, ContactWindowTest, testing::Values(true, false),
                         [](const auto& info) { return info.param ? "WithTray" : "WithoutTray"; });

// When the tray's host ends while the window is away in it, the window comes
// back minimised, for the taskbar; a host that starts takes it back while
// it is still minimised, and leaves it where the user has opened it.
TEST(ContactWindowTrayHostTest, GoneTrayBringsTheWindowBackMinimisedAndANewOneTakesItBack) {
    Recorder recorder;
    SettingsDirectory settings(std::to_string(FreeLoopbackPort()) + " 2 1 127.0.0.\n");
    bool hasTray = true;
    Instance instance("127.0.0.2", TestDesktop([&hasTray] { return hasTray; }));
    ContactWindow& window = instance.Window();
    ASSERT_TRUE(RunEventsUntil([&] { return !window.isVisible(); }));
    for (int round = 0; round < 2; ++round) {
        hasTray = false;
        emit window.Host().Ended();
        EXPECT_TRUE(window.isVisible()) << round;
        EXPECT_TRUE(window.isMinimized()) << round;
        hasTray = true;
        emit window.Host().Started();
        EXPECT_FALSE(window.isVisible()) << round;
        EXPECT_TRUE(window.TrayIcon().IsIconVisible()) << round;
    }
    hasTray = false;
    emit window.Host().Ended();
    window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
    ASSERT_FALSE(IsAway(window));
    hasTray = true;
    emit window.Host().Started();
    EXPECT_TRUE(window.isVisible()) << "the user opened it";
    EXPECT_FALSE(window.isMinimized());
    EXPECT_FALSE(window.TrayIcon().IsIconVisible());
}

// The contact window back from the tray with two contacts, the keyboard in
// its list and the first contact selected.
class ContactWindowKeyTest : public testing::Test {
  protected:
    ContactWindowKeyTest() : m_settings(std::to_string(FreeLoopbackPort()) + " 2 1 127.0.0.\n") {}

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(WaitUntilAwayAndComeBack(Window()));
        ASSERT_TRUE(RunEventsUntil([&] { return Window().List().hasFocus(); }));
        Window().List().setCurrentRow(0);
        QObject::connect(&Window(), &ContactWindow::Ended, [this] { ++m_endings; });
    }

    ContactWindow& Window() { return m_instance.Window(); }

    Recorder m_recorder;
    SettingsDirectory m_settings;
    Instance m_instance{"127.0.0.2"};
    RawPeer m_five{m_instance.Window(), "127.0.0.5"};
    RawPeer m_six{m_instance.Window(), "127.0.0.6"};
    int m_endings = 0;
};

// Back from the tray with the keyboard in the list, the contact the list's
// cursor comes to is selected, so that Enter opens it, also the only one.
TEST_F(ContactWindowKeyTest, TheContactTheKeyboardComesToIsSelected) {
    Window().List().setCurrentRow(-1);
    Window().List().clearFocus();
    Window().List().setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(RunEventsUntil([&] { return Window().List().hasFocus(); }));
    const QListWidgetItem* current = Window().List().currentItem();
    ASSERT_NE(current, nullptr);
    EXPECT_TRUE(current->isSelected());
    QTest::keyClick(&Window().List(), Qt::Key_Return);
    EXPECT_NE(m_instance.ChatTitled("127.0.0.5"), nullptr) << "the first contact's chat";
    EXPECT_EQ(m_endings, 0);
}

struct OpeningCase {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
};

class ContactWindowOpeningTest : public ContactWindowKeyTest,
                                 public testing::WithParamInterface<OpeningCase> {};

// Enter on the selected contact opens its chat, activated with the keyboard
// in its box, as a double-click does; the contact window stays. On a contact
// whose chat is open it changes nothing, as a double-click.
TEST_P(ContactWindowOpeningTest, EnterOnTheSelectedContactOpensItsChat) {
    Window().List().setCurrentRow(1);
    QTest::keyClick(&Window().List(), GetParam().key, GetParam().modifiers);
    ChatWindow* chat = m_instance.ChatTitled("127.0.0.6");
    ASSERT_NE(chat, nullptr);
    EXPECT_EQ(Window().Chats().Windows().size(), 1u);
    EXPECT_TRUE(chat->isVisible());
    EXPECT_TRUE(RunEventsUntil([&] { return QApplication::activeWindow() == chat; }));
    EXPECT_EQ(QApplication::focusWidget(), &chat->MessageBox());
    EXPECT_EQ(m_endings, 0);
    EXPECT_TRUE(Window().isVisible());

    Window().activateWindow();
    ASSERT_TRUE(RunEventsUntil([&] { return Window().List().hasFocus(); }));
    QTest::keyClick(&Window().List(), GetParam().key, GetParam().modifiers);
    EXPECT_EQ(Window().Chats().Windows().size(), 1u);
    EXPECT_EQ(m_endings, 0);
}

const OpeningCase kOpenings[] = {
    {"Enter", Qt::Key_Return, Qt::NoModifier},
    {"KeypadEnter", Qt::Key_Enter, Qt::KeypadModifier},
};

INSTANTIATE_TEST_SUITE_P(Keys, ContactWindowOpeningTest, testing::ValuesIn(kOpenings),
                         [](const auto& info) { return std::string(info.param.name); });

struct EndingCase {
    const char* name;
    std::function<void(ContactWindow&)> end;
};

class ContactWindowEndingTest : public ContactWindowKeyTest,
                                public testing::WithParamInterface<EndingCase> {};

// Enter with no contact selected or outside the list, Escape and the close
// box, also with a contact selected, end the contact window and take the icon
// away.
TEST_P(ContactWindowEndingTest, EndsAndRemovesTheIcon) {
    ASSERT_TRUE(Window().isVisible());
    const BoxWatcher noQuestion([] { return true; },
                                [](QMessageBox& box) {
                                    ADD_FAILURE() << "asked with nothing unread: "
                                                  << box.text().toStdString();
                                    box.reject();
                                });
    GetParam().end(Window());
    EXPECT_EQ(m_endings, 1);
    EXPECT_FALSE(Window().isVisible());
    EXPECT_FALSE(Window().TrayIcon().IsIconVisible());
    EXPECT_TRUE(Window().Chats().Windows().empty());
}

void EnterWithNothingSelected(ContactWindow& w, Qt::Key key, Qt::KeyboardModifiers modifiers) {
    w.List().clearSelection();
    ASSERT_NE(w.List().currentItem(), nullptr) << "a contact is current but not selected";
    QTest::keyClick(&w.List(), key, modifiers);
}

// The keyboard outside the list, on the window itself.
void EnterOutsideTheList(ContactWindow& w) {
    w.List().clearFocus();
    ASSERT_FALSE(w.List().hasFocus());
    QTest::keyClick(&w, Qt::Key_Return);
}

const EndingCase kEndings[] = {
    {"EnterWithNothingSelected",
     [](ContactWindow& w) { EnterWithNothingSelected(w, Qt::Key_Return, Qt::NoModifier); }},
    {"KeypadEnterWithNothingSelected",
     [](ContactWindow& w) { EnterWithNothingSelected(w, Qt::Key_Enter, Qt::KeypadModifier); }},
    {"EnterOutsideTheList", EnterOutsideTheList},
    {"Escape", [](ContactWindow& w) { QTest::keyClick(&w.List(), Qt::Key_Escape); }},
    {"CloseBox", [](ContactWindow& w) { w.close(); }},
    {"TrayMenuQuit", [](ContactWindow& w) { w.TrayIcon().Menu().actions().at(1)->trigger(); }},
};

INSTANTIATE_TEST_SUITE_P(Keys, ContactWindowEndingTest, testing::ValuesIn(kEndings),
                         [](const auto& info) { return std::string(info.param.name); });

// The contact window with a message waiting unread in the open chat window
// of the first contact.
class ContactWindowUnreadEndingTest : public ContactWindowEndingTest {
  protected:
    void SetUp() override {
        ContactWindowEndingTest::SetUp();
        m_instance.DoubleClickLine(0);
        m_chat = m_instance.ChatTitled("127.0.0.5");
        ASSERT_NE(m_chat, nullptr);
        ASSERT_TRUE(RunEventsUntil([&] { return m_chat->isActiveWindow(); }));
        Window().activateWindow();
        ASSERT_TRUE(RunEventsUntil([&] { return Window().isActiveWindow(); }));
        ASSERT_TRUE(m_five.Write(std::string("waiting unread") + '\0'));
        ASSERT_TRUE(RunEventsUntil([&] { return m_chat->HasUnread(); }));
        ASSERT_EQ(Window().Chats().UnreadCount(), 1);
    }

    QPointer<ChatWindow> m_chat;
};

// Every way of ending asks first while a message waits unread, also from the
// tray while the window is away: kept running, nothing ends and the message
// still waits; asked again and answered with Quit, the program ends.
TEST_P(ContactWindowUnreadEndingTest, AsksFirstAndEndsOnQuit) {
    int questions = 0;
    {
        const BoxWatcher keep([] { return true; },
                              [&](QMessageBox& box) {
                                  ++questions;
                                  EXPECT_TRUE(box.text().contains("one conversation"))
                                      << box.text().toStdString();
                                  QTest::keyClick(&box, Qt::Key_Escape);
                              });
        GetParam().end(Window());
    }
    EXPECT_EQ(questions, 1);
    EXPECT_EQ(m_endings, 0);
    EXPECT_TRUE(Window().isVisible() || Window().TrayIcon().IsIconVisible())
        << "a way back to the window stays";
    ASSERT_FALSE(m_chat.isNull());
    EXPECT_TRUE(m_chat->isVisible());
    EXPECT_TRUE(m_chat->HasUnread());
    EXPECT_TRUE(Window().TrayIcon().IsMarked());

    const BoxWatcher quit([] { return true; },
                          [&](QMessageBox& box) {
                              ++questions;
                              QTest::keyClick(&box, Qt::Key_Q, Qt::AltModifier);
                          });
    GetParam().end(Window());
    EXPECT_EQ(questions, 2);
    EXPECT_EQ(m_endings, 1);
    EXPECT_FALSE(Window().isVisible());
    EXPECT_FALSE(Window().TrayIcon().IsIconVisible());
}

INSTANTIATE_TEST_SUITE_P(Keys, ContactWindowUnreadEndingTest, testing::ValuesIn(kEndings),
                         [](const auto& info) { return std::string(info.param.name); });

const EndingCase kEndingsWhileAway[] = {
    {"TrayMenuQuitWhileAway",
     [](ContactWindow& w) {
         w.GoToTray();
         w.TrayIcon().Menu().actions().at(1)->trigger();
     }},
};

INSTANTIATE_TEST_SUITE_P(Away, ContactWindowUnreadEndingTest, testing::ValuesIn(kEndingsWhileAway),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
