#include <gtest/gtest.h>
#include <sched.h>
#include <unistd.h>

#include <QAccessible>
#include <QImage>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRect>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QWidget>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "chat/ChatWindow.h"
#include "chat/Transcript.h"
#include "net/Connection.h"
#include "net/OwnAddress.h"
#include "tests/support/EventLoop.h"
#include "tests/support/Instances.h"
#include "tests/support/RawPeer.h"
#include "tests/support/ShownEntries.h"
#include "ui/ContactWindow.h"
#include "ui/Sounds.h"

namespace {

// A chat window opened by the user for a listed connection whose far end is
// a plain socket the test reads from and writes to.
class ChatWindowTest : public testing::Test {
  protected:
    void SetUp() override {
        m_connection = m_peer.Connection();
        ASSERT_NE(m_connection, nullptr);
        m_chat = &m_contacts.Links().OpenChat(*m_connection, true);
    }

    QString BoxText() const { return m_chat->MessageBox().text(); }
    // Sends messages from the peer and waits until the window shows them all.
    void PeerSends(const std::vector<std::string>& messages) {
        const size_t shown = ShownEntryCount(m_chat);
        std::string bytes;
        for (const std::string& message : messages) bytes += message + '\0';
        ASSERT_TRUE(m_peer.Write(bytes));
        ASSERT_TRUE(
            RunEventsUntil([&] { return ShownEntryCount(m_chat) == shown + messages.size(); }));
    }

    Recorder m_recorder;
    ContactWindow m_contacts{TestDesktop()};
    RawPeer m_peer{m_contacts};
    Connection* m_connection = nullptr;
    ChatWindow* m_chat = nullptr;
};

TEST_F(ChatWindowTest, OpensTitledWithThePeerAddressShownAndLinked) {
    EXPECT_EQ(m_chat->windowTitle(), QStringLiteral("127.0.0.1"));
    EXPECT_TRUE(m_chat->isVisible());
    EXPECT_EQ(m_contacts.Chats().Find(QStringLiteral("127.0.0.1")), m_chat);
    EXPECT_EQ(m_contacts.Links().LinkedConnection("127.0.0.1"), m_connection);
    EXPECT_TRUE(m_chat->SendButton().isEnabled());
    EXPECT_EQ(m_chat->focusWidget(), &m_chat->MessageBox()) << "typing goes to the box";
    EXPECT_EQ(ShownEntryCount(m_chat), 0u);
}

// A screen reader meets both windows as frames, as the desktop shows them,
// and Send as the chat window's default button, which Enter presses.
TEST_F(ChatWindowTest, ScreenReadersMeetFramesAndSendAsTheDefaultButton) {
    for (QWidget* window : {static_cast<QWidget*>(m_chat), static_cast<QWidget*>(&m_contacts)}) {
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(window);
        ASSERT_NE(accessible, nullptr);
        EXPECT_EQ(accessible->role(), QAccessible::Window) << window->windowTitle().toStdString();
    }
    QAccessibleInterface* send = QAccessible::queryAccessibleInterface(&m_chat->SendButton());
    ASSERT_NE(send, nullptr);
    EXPECT_TRUE(send->state().defaultButton);
}

TEST_F(ChatWindowTest, EmptyBoxSendsOneNulAndAppendsAnEntryWithEmptyText) {
    Instance::TypeAndSend(*m_chat, "");
    EXPECT_EQ(m_peer.Read(1), std::string(1, '\0'));
    const std::vector<ShownEntry> entries = ShownEntries(m_chat);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].sender, OwnAddress::HostName().toStdString());
    EXPECT_EQ(entries[0].text, "");
    EXPECT_EQ(BoxText(), QString());
}

TEST_F(ChatWindowTest, FullBoxGoesOutAs4096BytesAndTakesNoMore) {
    const std::string full(ChatWindow::kMaxMessageBytes, 'k');
    Instance::TypeAndSend(*m_chat, full + "overflow");
    EXPECT_EQ(m_peer.Read(4096), full + '\0');
    ASSERT_EQ(ShownEntryCount(m_chat), 1u);
    EXPECT_EQ(ShownEntries(m_chat)[0].text, full);
}

// The own message becomes an entry under the host name, the box empties, and
// no sound is asked for.
TEST_F(ChatWindowTest, BoxIsClearedAfterTheOwnEntryHasBeenAppended) {
    Instance::TypeAndSend(*m_chat, "first words");
    EXPECT_EQ(m_peer.Read(12), std::string("first words") + '\0');
    const std::vector<ShownEntry> entries = ShownEntries(m_chat);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].sender, OwnAddress::HostName().toStdString());
    EXPECT_EQ(entries[0].text, "first words");
    EXPECT_EQ(BoxText(), QString());
    EXPECT_FALSE(m_chat->MessageBox().isUndoAvailable()) << "the box keeps no copy of sent text";
    EXPECT_EQ(m_recorder.Count(Sounds::kNewMessage), 0);
}

// In a UTS namespace of its own the test can give the machine host names,
// one that looks like formatting among them, and change the name between two
// entries: every entry shows the name of its time, as written.
TEST_F(ChatWindowTest, OwnEntriesTakeTheHostNameOfTheirTime) {
    if (unshare(CLONE_NEWUTS) != 0) GTEST_SKIP() << "no UTS namespace: " << std::strerror(errno);
    const std::string previous = OwnAddress::HostName().toStdString();
    const std::string braced = R"(a{b}\c<b>)";
    ASSERT_EQ(sethostname(braced.data(), braced.size()), 0);
    Instance::TypeAndSend(*m_chat, "one");
    const std::string plain = "second";
    ASSERT_EQ(sethostname(plain.data(), plain.size()), 0);
    Instance::TypeAndSend(*m_chat, "two");
    EXPECT_EQ(m_peer.Read(8), std::string("one\0two\0", 8));
    const std::vector<ShownEntry> entries = ShownEntries(m_chat);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].sender, braced);
    EXPECT_EQ(entries[0].text, "one");
    EXPECT_TRUE(entries[0].plain);
    EXPECT_EQ(entries[1].sender, plain);
    EXPECT_EQ(entries[1].text, "two");
    sethostname(previous.data(), previous.size());
}

// A size no larger than three quarters of the screen's available area, so
// that the window and its frame stay well within it.
QSize OnScreen(const QWidget& window, const QSize& asked) {
    return asked.boundedTo(window.screen()->availableSize() * 3 / 4);
}

// What the window shows when the new-message sound is asked for.
struct AtSound {
    std::string lastText;
    bool lastLineInView = false;
};

// Messages that arrive are put in view, however many there are, whatever
// the user had scrolled to and whatever size the window was given; the sound
// comes once the last of them shows.
TEST_F(ChatWindowTest, ArrivingMessagesAreInViewWhenTheSoundComes) {
    std::vector<AtSound> atSounds;
    struct HookReset {
        ~HookReset() { SendSoundsTo(nullptr); }
    } hookReset;
    SendSoundsTo([&](const QString& sound) {
        if (sound != Sounds::kNewMessage) return;
        const std::vector<ShownEntry> entries = ShownEntries(m_chat);
        atSounds.push_back({entries.empty() ? std::string() : entries.back().text,
                            LastLineInView(m_chat->TranscriptView())});
    });
    QScrollBar& scrollBar = *m_chat->TranscriptView().verticalScrollBar();
    std::string words;
    for (int i = 0; i < 50; ++i) words += "word" + std::to_string(i) + " ";
    std::vector<std::string> many;
    for (int i = 0; i < 200; ++i) many.push_back(i % 7 == 0 ? words : "many " + std::to_string(i));

    PeerSends(many);
    EXPECT_TRUE(LastLineInView(m_chat->TranscriptView()));
    EXPECT_GT(scrollBar.value(), 0);

    scrollBar.setValue(0);
    PeerSends({"after scrolling up"});
    EXPECT_TRUE(LastLineInView(m_chat->TranscriptView())) << "the user had scrolled up";

    for (const QSize asked : {QSize(300, 200), QSize(1200, 900)}) {
        const QSize size = OnScreen(*m_chat, asked).expandedTo(m_chat->minimumSize());
        m_chat->resize(size);
        ASSERT_TRUE(RunEventsUntil([&] { return m_chat->size() == size; }));
        scrollBar.setValue(0);
        PeerSends({words, "at " + std::to_string(asked.width())});
        EXPECT_TRUE(LastLineInView(m_chat->TranscriptView())) << size.width();
    }

    ASSERT_FALSE(atSounds.empty());
    for (const AtSound& atSound : atSounds) EXPECT_TRUE(atSound.lastLineInView);
    EXPECT_EQ(atSounds.back().lastText, "at 1200");
}

// While the window is hidden (the contact window hides its chats while it is
// minimised) messages still come in; shown again, the window has the last
// of them in view.
TEST_F(ChatWindowTest, MessagesThatCameWhileHiddenAreInViewWhenShownAgain) {
    std::string words;
    for (int i = 0; i < 50; ++i) words += "word" + std::to_string(i) + " ";
    PeerSends({words, "before"});
    m_chat->hide();
    std::vector<std::string> many;
    for (int i = 0; i < 100; ++i)
        many.push_back(i % 5 == 0 ? words : "hidden " + std::to_string(i));
    PeerSends(many);
    m_chat->show();
    ASSERT_TRUE(RunEventsUntil([&] { return m_chat->isVisible(); }));
    EXPECT_TRUE(RunEventsUntil([&] { return LastLineInView(m_chat->TranscriptView()); }));
}

// Messages wait unread while the window is hidden or another window is the
// active one, and are read once the user turns to the window; the contact
// window's tray icon carries the mark meanwhile.
TEST_F(ChatWindowTest, MessagesWaitUnreadUntilTheUserTurnsToTheWindow) {
    std::vector<bool> changes;
    std::vector<std::string> newest;
    QObject::connect(m_chat, &ChatWindow::UnreadChanged,
                     [&](const QString&, bool unread) { changes.push_back(unread); });
    QObject::connect(
        m_chat, &ChatWindow::MessagesUnread,
        [&](const QString&, const QByteArray& text) { newest.push_back(text.toStdString()); });
    const auto activate = [](QWidget* window) {
        window->activateWindow();
        return RunEventsUntil([&] { return window->isActiveWindow(); });
    };
    ASSERT_TRUE(activate(m_chat));
    PeerSends({"read at once"});
    EXPECT_FALSE(m_chat->HasUnread()) << "the active window's messages are read";

    QWidget other;
    other.show();
    ASSERT_TRUE(activate(&other));
    PeerSends({"first", "second"});
    EXPECT_TRUE(m_chat->HasUnread());
    EXPECT_EQ(m_contacts.Chats().UnreadCount(), 1);
    EXPECT_TRUE(m_contacts.TrayIcon().IsMarked());
    EXPECT_TRUE(m_contacts.TrayIcon().IsIconVisible()) << "the mark shows with the window up";
    PeerSends({"third"});
    EXPECT_EQ(changes, std::vector<bool>{true});
    EXPECT_EQ(newest, (std::vector<std::string>{"second", "third"}));

    ASSERT_TRUE(activate(m_chat));
    EXPECT_FALSE(m_chat->HasUnread());
    EXPECT_EQ(changes, (std::vector<bool>{true, false}));
    EXPECT_FALSE(m_contacts.TrayIcon().IsMarked());

    m_chat->hide();
    PeerSends({"while hidden"});
    EXPECT_TRUE(m_chat->HasUnread());
    m_contacts.BringConversationForward(QStringLiteral("127.0.0.1"));
    EXPECT_TRUE(m_chat->isVisible());
    EXPECT_FALSE(m_chat->HasUnread()) << "brought forward, its messages are read";
    EXPECT_EQ(changes, (std::vector<bool>{true, false, true, false}));
    EXPECT_EQ(m_contacts.Chats().UnreadCount(), 0);
}

// A window closed with messages unread takes its mark with it.
TEST_F(ChatWindowTest, ClosingAnUnreadWindowClearsTheMark) {
    m_chat->hide();
    PeerSends({"never read"});
    ASSERT_TRUE(m_contacts.TrayIcon().IsMarked());
    m_contacts.Chats().RemoveChat(*m_chat);
    EXPECT_EQ(m_contacts.Chats().UnreadCount(), 0);
    EXPECT_FALSE(m_contacts.TrayIcon().IsMarked());
}

// Where each control stands, in the window's client coordinates.
struct Controls {
    QRect transcript;
    QRect message;
    QRect send;
};

// Where a control lies in the window's client area.
QRect InWindow(const ChatWindow& chat, const QWidget& control) {
    return QRect(control.mapTo(&chat, QPoint(0, 0)), control.size());
}

Controls Geometries(const ChatWindow& chat) {
    return {InWindow(chat, chat.TranscriptView()), InWindow(chat, chat.MessageBox()),
            InWindow(chat, chat.SendButton())};
}

std::string Shown(const QRect& rect) {
    return std::to_string(rect.x()) + "," + std::to_string(rect.y()) + " " +
           std::to_string(rect.width()) + "x" + std::to_string(rect.height());
}

// Every control lies inside the client area, none overlaps another and none
// is smaller than it needs to show itself whole. The transcript takes the
// width and all the height above the bottom row; Send keeps the size it asks
// for at the right of that row and the message box takes the rest. From the
// smallest size the window takes (asked to be 1 by 1) to a large one.
TEST_F(ChatWindowTest, LaysOutEveryControlInsideTheWindow) {
    const QSize sendHint = m_chat->SendButton().sizeHint();
    std::vector<std::pair<QSize, Controls>> laidOut;
    for (const QSize asked : {QSize(1, 1), QSize(500, 220), QSize(1600, 1000)}) {
        m_chat->resize(OnScreen(*m_chat, asked));
        const QSize expected = OnScreen(*m_chat, asked).expandedTo(m_chat->minimumSize());
        ASSERT_TRUE(RunEventsUntil([&] { return m_chat->size() == expected; }))
            << asked.width() << "x" << asked.height();
        m_chat->layout()->activate();
        const Controls c = Geometries(*m_chat);
        const QRect client = m_chat->rect();
        SCOPED_TRACE(testing::Message() << expected.width() << "x" << expected.height());

        EXPECT_TRUE(client.contains(c.transcript)) << Shown(c.transcript);
        EXPECT_TRUE(client.contains(c.message)) << Shown(c.message);
        EXPECT_TRUE(client.contains(c.send)) << Shown(c.send);
        EXPECT_FALSE(c.transcript.intersects(c.message));
        EXPECT_FALSE(c.transcript.intersects(c.send));
        EXPECT_FALSE(c.message.intersects(c.send));

        EXPECT_EQ(c.send.size(), sendHint);
        EXPECT_EQ(c.send.right(), c.transcript.right()) << "Send at the right";
        EXPECT_EQ(client.right() - c.send.right(), c.transcript.left() - client.left())
            << "as far from the right edge as the transcript from the left";
        EXPECT_EQ(c.message.left(), c.transcript.left());
        EXPECT_LT(c.message.right(), c.send.left());
        EXPECT_GT(c.transcript.bottom(), c.transcript.top());
        EXPECT_LT(c.transcript.bottom(), std::min(c.message.top(), c.send.top()));
        EXPECT_GE(c.message.size().height(), m_chat->MessageBox().minimumSizeHint().height());
        EXPECT_GE(c.message.size().width(), m_chat->MessageBox().minimumSizeHint().width());
        EXPECT_GE(c.message.width(), c.send.width()) << "the box never narrower than Send";
        EXPECT_GE(c.transcript.height(), m_chat->TranscriptView().minimumSizeHint().height());
        EXPECT_GE(c.transcript.width(), m_chat->TranscriptView().minimumSizeHint().width());
        // One row: the box and Send share their middle line.
        EXPECT_LE(std::abs(c.message.center().y() - c.send.center().y()), 1);
        laidOut.emplace_back(expected, c);
    }

    // What one size more gives goes to the message box's width and the
    // transcript's width and height; the margins and gaps stay.
    const auto& [smallSize, small] = laidOut.front();
    for (const auto& [size, c] : laidOut) {
        const QSize more = size - smallSize;
        SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height());
        EXPECT_EQ(c.transcript.topLeft(), small.transcript.topLeft());
        EXPECT_EQ(c.transcript.size(), small.transcript.size() + more);
        EXPECT_EQ(c.message.width(), small.message.width() + more.width());
        EXPECT_EQ(c.send.left() - c.message.right(), small.send.left() - small.message.right());
        EXPECT_EQ(c.send.topLeft(), small.send.topLeft() + QPoint(more.width(), more.height()));
        EXPECT_EQ(c.message.top(), small.message.top() + more.height());
    }
}

// Types each character as a key that carries it, as a keyboard of that
// script does.
void TypeText(QWidget* box, const QString& text) {
    for (const QChar character : text) {
        QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, character, Qt::NoModifier);
    }
}

// The columns of the box's picture that hold text, in the box's own
// coordinates.
std::pair<int, int> InkColumns(QWidget* box) {
    const QImage image = box->grab().toImage();
    const qreal ratio = image.devicePixelRatio();
    // The frame of the box is no ink.
    const int edge = static_cast<int>(4 * ratio);
    int left = image.width(), right = -1;
    for (int y = edge; y < image.height() - edge; ++y) {
        for (int x = edge; x < image.width() - edge; ++x) {
            if (qGray(image.pixel(x, y)) >= 128) continue;
            left = std::min(left, x);
            right = std::max(right, x);
        }
    }
    return {static_cast<int>(left / ratio), static_cast<int>(right / ratio)};
}

// How many columns of the box, as its window shows it, hold text. The
// picture is the one on the screen, which the test does not paint again.
int InkedColumnCount(QWidget* box) {
    const QPoint at = box->mapTo(box->window(), QPoint());
    const QImage image =
        box->screen()
            ->grabWindow(box->window()->winId(), at.x(), at.y(), box->width(), box->height())
            .toImage();
    const qreal ratio = image.devicePixelRatio();
    const int edge = static_cast<int>(4 * ratio);
    int count = 0;
    for (int x = edge; x < image.width() - edge; ++x) {
        for (int y = edge; y < image.height() - edge; ++y) {
            if (qGray(image.pixel(x, y)) >= 128) continue;
            ++count;
            break;
        }
    }
    return static_cast<int>(count / ratio);
}

// While the user types, the box reads in the direction of its text's first
// strong character: Latin from the left, Arabic and Hebrew (also quoting a
// Latin word) from the right, with the end of the text, where the cursor
// stands, on the left.
TEST_F(ChatWindowTest, MessageBoxReadsInTheDirectionOfItsText) {
    struct DirectionCase {
        const char* text;
        bool rightToLeft;
    };
    const DirectionCase cases[] = {
        {"where are you?", false},
        {"\xd8\xa3\xd9\x8a\xd9\x86 \xd8\xa3\xd9\x86\xd8\xaa\xd8\x9f", true},
        {"\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d Kestrova?", true},
    };
    QLineEdit* box = &m_chat->MessageBox();
    for (const DirectionCase& c : cases) {
        box->clear();
        TypeText(box, QString::fromUtf8(c.text));
        EXPECT_EQ(box->text(), QString::fromUtf8(c.text));
        const auto [left, right] = InkColumns(box);
        const int cursor = box->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
        ASSERT_LT(left, right) << c.text;
        if (c.rightToLeft) {
            EXPECT_GT(left, box->width() / 2) << c.text;
            EXPECT_LE(cursor, left + 2) << c.text;
        } else {
            EXPECT_LT(right, box->width() / 2) << c.text;
            EXPECT_GE(cursor, right - 2) << c.text;
        }
    }
}

// Resizes the window and waits until it has the size.
void ResizeChat(ChatWindow& chat, const QSize& size) {
    chat.resize(size);
    ASSERT_TRUE(RunEventsUntil([&] { return chat.size() == size; }));
}

// Typed and shown in the box at the window's first size, where it fits, and
// narrowed then to the smallest size, or typed into the narrow box, a text
// wider than the box shows across the box in either direction, also after
// Home and End.
TEST_F(ChatWindowTest, NarrowedMessageBoxKeepsItsTextInView) {
    struct NarrowCase {
        const char* name;
        std::string text;
        bool typedNarrow;
    };
    std::string arabic, latin;
    for (int i = 0; i < 3; ++i) {
        arabic += "\xd8\xa3\xd9\x8a\xd9\x86 \xd8\xa3\xd9\x86\xd8\xaa ";
        latin += "where are you ";
    }
    const NarrowCase cases[] = {{"Latin narrowed", latin, false},
                                {"Arabic narrowed", arabic, false},
                                {"Latin typed narrow", latin, true},
                                {"Arabic typed narrow", arabic, true}};
    const QSize first = m_chat->size();
    QLineEdit* box = &m_chat->MessageBox();
    for (const NarrowCase& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.typedNarrow) {
            ASSERT_NO_FATAL_FAILURE(ResizeChat(*m_chat, m_chat->minimumSize()));
        }
        TypeText(box, QString::fromUtf8(c.text));
        ASSERT_TRUE(RunEventsUntil([&] { return InkedColumnCount(box) > 0; }))
            << "the box shows what was typed";
        if (!c.typedNarrow) {
            ASSERT_NO_FATAL_FAILURE(ResizeChat(*m_chat, m_chat->minimumSize()));
        }
        ASSERT_GT(box->fontMetrics().horizontalAdvance(box->text()), box->width());
        for (const Qt::Key key : {Qt::Key_unknown, Qt::Key_Home, Qt::Key_End}) {
            if (key != Qt::Key_unknown) QTest::keyClick(box, key);
            EXPECT_TRUE(RunEventsUntil([&] {
                return InkedColumnCount(box) > box->contentsRect().width() / 2;
            })) << "key "
                << key << ": " << InkedColumnCount(box) << " columns of a box " << box->width()
                << " wide hold text";
        }
        box->clear();
        ASSERT_NO_FATAL_FAILURE(ResizeChat(*m_chat, first));
    }
}

// Minimised and restored, the window shows its controls where they were.
TEST_F(ChatWindowTest, MinimisingMovesNothing) {
    m_chat->resize(500, 220);
    ASSERT_TRUE(RunEventsUntil([&] { return m_chat->size() == QSize(500, 220); }));
    const Controls before = Geometries(*m_chat);
    m_chat->showMinimized();
    ASSERT_TRUE(RunEventsUntil([&] { return m_chat->isMinimized(); }));
    const Controls minimised = Geometries(*m_chat);
    m_chat->showNormal();
    ASSERT_TRUE(RunEventsUntil([&] { return !m_chat->isMinimized(); }));
    for (const Controls& c : {minimised, Geometries(*m_chat)}) {
        EXPECT_EQ(c.transcript, before.transcript);
        EXPECT_EQ(c.message, before.message);
        EXPECT_EQ(c.send, before.send);
    }
}

enum class CloseBy { EscapeKey, CloseBox };

void PrintTo(CloseBy way, std::ostream* out) {
    *out << (way == CloseBy::EscapeKey ? "EscapeKey" : "CloseBox");
}

class ChatWindowCloseTest : public ChatWindowTest, public testing::WithParamInterface<CloseBy> {};

// The window goes with its link; the connection stays listed, and its next
// message opens a new window.
TEST_P(ChatWindowCloseTest, UnlinksAndRemovesTheWindowAndLeavesTheConnectionListed) {
    if (GetParam() == CloseBy::EscapeKey) {
        QTest::keyClick(m_chat, Qt::Key_Escape);
    } else {
        m_chat->close();
    }
    ASSERT_TRUE(RunEventsUntil([&] { return m_contacts.Chats().Windows().empty(); }));
    EXPECT_EQ(m_contacts.Links().LinkedConnection("127.0.0.1"), nullptr);
    EXPECT_EQ(m_contacts.Contacts().Count(), 1u);
    EXPECT_EQ(m_contacts.Contacts().ConnectionAt(0), m_connection);

    ASSERT_TRUE(m_peer.Write(std::string("back again") + '\0'));
    ASSERT_TRUE(RunEventsUntil([&] { return ShownEntryCount(FirstChat(m_contacts)) == 1; }));
    EXPECT_EQ(ShownEntries(FirstChat(m_contacts))[0].text, "back again");
}

INSTANTIATE_TEST_SUITE_P(Ways, ChatWindowCloseTest,
                         testing::Values(CloseBy::EscapeKey, CloseBy::CloseBox),
                         testing::PrintToStringParamName());

// When the connection goes the window stays and Send stays enabled; with no
// connection to take it, a send shows nothing and keeps the box.
TEST_F(ChatWindowTest, SendWithoutAConnectionWaitsWithinTheSendQueueBound) {
    m_peer.Close();
    ASSERT_TRUE(RunEventsUntil([&] { return m_contacts.Contacts().Count() == 0; }));
    EXPECT_EQ(m_contacts.Links().LinkedConnection("127.0.0.1"), nullptr);
    EXPECT_EQ(m_contacts.Chats().Find(QStringLiteral("127.0.0.1")), m_chat);
    Instance::TypeAndSend(*m_chat, "waits");
    ASSERT_EQ(ShownEntryCount(m_chat), 1u);
    EXPECT_TRUE(
        RunEventsUntil([&] { return ShownEntries(m_chat)[0].mark == "Waiting for 127.0.0.1"; }));
    EXPECT_EQ(BoxText(), QString());

    const QString full(ChatWindow::kMaxMessageBytes, QLatin1Char('w'));
    const size_t fit = static_cast<size_t>(Connection::kMaxUnsentBytes / (full.size() + 1));
    for (size_t sent = 0; sent < fit + 1 && BoxText().isEmpty(); ++sent) {
        m_chat->MessageBox().setText(full);
        m_chat->SendButton().click();
    }
    EXPECT_EQ(BoxText(), full) << "past the bound the message stays in the box";
    EXPECT_NE(Instance::TranscriptText(*m_chat).find("Not sent: 127.0.0.1"), std::string::npos);
    EXPECT_LE(ShownEntryCount(m_chat), fit);
}

}  // namespace
