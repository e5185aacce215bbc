#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QTest>
#include <cerrno>
#include <memory>
#include <string>
#include <vector>

#include "chat/ChatWindow.h"
#include "net/Connection.h"
#include "tests/support/EventLoop.h"
#include "tests/support/IPv4Address.h"
#include "tests/support/Instances.h"
#include "tests/support/RawPeer.h"
#include "tests/support/ShownEntries.h"
#include "ui/ContactWindow.h"

// The contact window's rows, one per listed connection, and the link of each
// open chat window to a connection of its peer's address.

namespace {

// A contact window (with an empty scan range) and peers on loopback
// addresses of the test's choosing.
class ContactListTest : public testing::Test {
  protected:
    // The range 2 to 1 ends before it begins, so the rows come from the test's own peers only.
    // m_settings is declared before m_instance, so the settings are in place when the window is
    // built.
    ContactListTest() : m_settings(std::to_string(FreeLoopbackPort()) + " 2 1 127.0.0.\n") {}

    RawPeer& Connect(const char* address) {
        m_peers.push_back(std::make_unique<RawPeer>(Window(), address));
        return *m_peers.back();
    }
    ContactWindow& Window() { return m_instance.Window(); }
    Conversations& Links() { return Window().Links(); }
    std::vector<std::string> ChatTitles() {
        std::vector<std::string> titles;
        for (const auto& chat : Window().Chats().Windows()) {
            titles.push_back(chat->windowTitle().toStdString());
        }
        return titles;
    }
    ChatWindow* Chat(const char* address) { return m_instance.ChatTitled(address); }

    Recorder m_recorder;
    SettingsDirectory m_settings;
    Instance m_instance{"127.0.0.2"};
    // Declared last, so that the peers are destroyed before the window they were given.
    std::vector<std::unique_ptr<RawPeer>> m_peers;
};

// Rows are in the order the connections came, not sorted.
TEST_F(ContactListTest, ContactsLeaveFromTheMiddleAndTheTailInOrder) {
    // Sorted order would be 5, 6, 7, so 7, 5, 6 tells arrival order from sorting.
    Connect("127.0.0.7");
    RawPeer& middle = Connect("127.0.0.5");
    RawPeer& tail = Connect("127.0.0.6");
    EXPECT_EQ(m_instance.ContactLines(),
              (std::vector<std::string>{"127.0.0.7", "127.0.0.5", "127.0.0.6"}));
    EXPECT_EQ(m_recorder.Count("newClient.wav"), 3);

    middle.Close();
    ASSERT_TRUE(RunEventsUntil([&] { return m_instance.ContactLines().size() == 2; }));
    EXPECT_EQ(m_instance.ContactLines(), (std::vector<std::string>{"127.0.0.7", "127.0.0.6"}));
    EXPECT_EQ(m_recorder.Count("lostClient.wav"), 1);
    m_instance.DoubleClickLine(1);
    EXPECT_EQ(ChatTitles(), std::vector<std::string>{"127.0.0.6"});
    EXPECT_EQ(Links().LinkedConnection("127.0.0.6"), tail.Connection());

    tail.Close();
    ASSERT_TRUE(RunEventsUntil([&] { return m_instance.ContactLines().size() == 1; }));
    EXPECT_EQ(m_instance.ContactLines(), std::vector<std::string>{"127.0.0.7"});
    EXPECT_EQ(m_recorder.Count("lostClient.wav"), 2);
}

// An outgoing connection taken out before its connect was reported is
// destroyed without a row, a sound, or a listing later.
TEST_F(ContactListTest, RemovingAConnectionThatIsNotListedClosesItAndChangesNoRow) {
    Connect("127.0.0.5");
    const int listener = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    sockaddr_in address = IPv4Address("127.0.0.6", 0);
    socklen_t length = sizeof address;
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), length), 0);
    ASSERT_EQ(listen(listener, 1), 0);
    ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);

    Connection& connecting = Window().Contacts().AddConnecting();
    ASSERT_TRUE(connecting.ConnectTo("127.0.0.6", ntohs(address.sin_port), "127.0.0.1"));
    // Taken by the listener without the event loop, so that the list does
    // not hear of the connect.
    pollfd waiting{listener, POLLIN, 0};
    ASSERT_EQ(poll(&waiting, 1, 60'000), 1);
    const int accepted = accept(listener, nullptr, nullptr);
    ASSERT_GE(accepted, 0);
    Window().Contacts().RemoveClient(&connecting);

    char byte = 0;
    ASSERT_TRUE(RunEventsUntil([&] {
        const ssize_t n = recv(accepted, &byte, 1, MSG_DONTWAIT);
        return n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
    })) << "the connection was not closed";
    RunEventsFor(std::chrono::milliseconds(50));
    EXPECT_EQ(m_instance.ContactLines(), std::vector<std::string>{"127.0.0.5"});
    EXPECT_EQ(m_recorder.Count("newClient.wav"), 1);
    EXPECT_EQ(m_recorder.Count("lostClient.wav"), 0);
    close(accepted);
    close(listener);
}

// A real double-click on a row, after the click that selects it, opens the
// chat of that row's connection; a double-click below the rows opens
// nothing.
TEST_F(ContactListTest, DoubleClickOnARowOpensThatContactsChat) {
    ASSERT_TRUE(RunEventsUntil([&] { return IsAway(Window()); }));
    ActivateIcon(Window().TrayIcon(), QSystemTrayIcon::DoubleClick);
    Connect("127.0.0.5");
    RawPeer& second = Connect("127.0.0.6");
    QListWidget& list = Window().List();
    ASSERT_TRUE(RunEventsUntil([&] { return list.visualItemRect(list.item(1)).isValid(); }));

    const QRect lastRow = list.visualItemRect(list.item(1));
    const QPoint below(lastRow.center().x(), lastRow.bottom() + lastRow.height());
    ASSERT_TRUE(list.viewport()->rect().contains(below));
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, below);
    EXPECT_TRUE(ChatTitles().empty());

    QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, lastRow.center());
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, lastRow.center());
    EXPECT_EQ(list.currentRow(), 1);
    EXPECT_EQ(list.selectedItems().size(), 1);
    ASSERT_EQ(ChatTitles(), std::vector<std::string>{"127.0.0.6"});
    EXPECT_EQ(Links().LinkedConnection("127.0.0.6"), second.Connection());
    EXPECT_TRUE(Chat("127.0.0.6")->isVisible());
}

TEST_F(ContactListTest, ChatWindowsCloseFromTheMiddleAndTheTailInOrder) {
    for (const char* address : {"127.0.0.5", "127.0.0.6", "127.0.0.7"}) {
        Links().OpenChat(*Connect(address).Connection(), true);
    }
    ASSERT_EQ(ChatTitles(), (std::vector<std::string>{"127.0.0.5", "127.0.0.6", "127.0.0.7"}));

    ChatWindow stray(QStringLiteral("127.0.0.6"), nullptr);
    Window().Chats().RemoveChat(stray);
    EXPECT_EQ(ChatTitles().size(), 3u) << "a window that is not held changes nothing";

    Chat("127.0.0.6")->close();
    EXPECT_EQ(ChatTitles(), (std::vector<std::string>{"127.0.0.5", "127.0.0.7"}));
    EXPECT_EQ(Links().LinkedConnection("127.0.0.6"), nullptr);
    EXPECT_EQ(Links().LinkedConnection("127.0.0.5"), m_peers[0]->Connection());
    Chat("127.0.0.7")->close();
    EXPECT_EQ(ChatTitles(), std::vector<std::string>{"127.0.0.5"});
    EXPECT_EQ(m_instance.ContactLines().size(), 3u) << "closing a window leaves its contact";
}

// A window waits for a connection of its own address only: one address that
// begins with another is not the same peer.
TEST_F(ContactListTest, WindowsAreFoundByWholeAddressesOnly) {
    struct MatchCase {
        const char* window;
        const char* connection;
        bool linked;
    };
    const MatchCase cases[] = {
        {"127.0.0.5", "127.0.0.50", false},
        {"127.0.0.50", "127.0.0.5", false},
        {"127.0.0.7", "127.0.0.7", true},
    };
    for (const MatchCase& c : cases) {
        RawPeer& first = Connect(c.window);
        QPointer<ChatWindow> window = &Links().OpenChat(*first.Connection(), true);
        first.Close();
        ASSERT_TRUE(RunEventsUntil([&] { return Links().LinkedConnection(c.window) == nullptr; }));

        RawPeer& second = Connect(c.connection);
        EXPECT_EQ(Links().LinkedConnection(c.connection) == second.Connection(), c.linked)
            << c.window << " " << c.connection;
        EXPECT_EQ(Links().LinkedConnection(c.window) != nullptr, c.linked) << c.window;
        EXPECT_EQ(ChatTitles(), std::vector<std::string>{c.window}) << "no window opens";
        window->close();
        second.Close();
        ASSERT_TRUE(RunEventsUntil([&] { return Window().Contacts().Count() == 0; }));
        ASSERT_TRUE(RunEventsUntil([&] { return window.isNull(); }));
    }
}

TEST_F(ContactListTest, NewConnectionIsLinkedToTheOpenWindowOfItsAddressWithoutANewWindow) {
    Links().OpenChat(*Connect("127.0.0.5").Connection(), true);
    RawPeer& seven = Connect("127.0.0.7");
    ChatWindow& window = Links().OpenChat(*seven.Connection(), true);

    RawPeer& again = Connect("127.0.0.7");
    EXPECT_EQ(ChatTitles().size(), 2u);
    EXPECT_EQ(Links().LinkedConnection("127.0.0.7"), again.Connection());
    EXPECT_EQ(Chat("127.0.0.7"), &window);

    Instance::TypeAndSend(window, "over the newer");
    EXPECT_EQ(again.Read(15), std::string("over the newer") + '\0');
}

// Enter in the message box is Send: it sends while the window is linked, and
// without a connection the message waits for one; the window never closes.
TEST_F(ContactListTest, EnterInAChatWindowSendsWhileLinkedAndNeverClosesIt) {
    RawPeer& peer = Connect("127.0.0.5");
    ChatWindow& window = Links().OpenChat(*peer.Connection(), true);
    QLineEdit& box = window.MessageBox();
    box.setText(QStringLiteral("by Enter"));
    QTest::keyClick(&box, Qt::Key_Return);
    EXPECT_EQ(peer.Read(9), std::string("by Enter") + '\0');
    EXPECT_TRUE(box.text().isEmpty());
    box.setText(QStringLiteral("by keypad"));
    QTest::keyClick(&box, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(peer.Read(10), std::string("by keypad") + '\0');

    peer.Close();
    ASSERT_TRUE(RunEventsUntil([&] { return Window().Contacts().Count() == 0; }));
    box.setText(QStringLiteral("waits"));
    QTest::keyClick(&box, Qt::Key_Return);
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(Chat("127.0.0.5"), &window);
    EXPECT_TRUE(box.text().isEmpty());
    EXPECT_EQ(ShownEntries(&window).back().text, "waits");
}

// Messages arrive on whichever connection of the address carried them; the
// window follows the last one, and when that one goes it falls back to
// another listed connection of the address, or waits without one.
TEST_F(ContactListTest, AMessageMovesTheWindowToTheConnectionThatCarriedIt) {
    RawPeer& older = Connect("127.0.0.5");
    RawPeer& newer = Connect("127.0.0.5");
    ASSERT_TRUE(older.Write(std::string("from the older\0", 15)));
    ASSERT_TRUE(RunEventsUntil([&] { return Chat("127.0.0.5") != nullptr; }));
    ChatWindow* window = Chat("127.0.0.5");
    EXPECT_EQ(Links().LinkedConnection("127.0.0.5"), older.Connection());

    ASSERT_TRUE(newer.Write(std::string("from the newer\0", 15)));
    ASSERT_TRUE(RunEventsUntil(
        [&] { return Links().LinkedConnection("127.0.0.5") == newer.Connection(); }));
    EXPECT_EQ(ChatTitles().size(), 1u);
    EXPECT_EQ(Chat("127.0.0.5"), window);

    newer.Close();
    ASSERT_TRUE(RunEventsUntil([&] { return Window().Contacts().Count() == 1; }));
    EXPECT_EQ(Links().LinkedConnection("127.0.0.5"), older.Connection());
    older.Close();
    ASSERT_TRUE(RunEventsUntil([&] { return Window().Contacts().Count() == 0; }));
    EXPECT_EQ(Links().LinkedConnection("127.0.0.5"), nullptr);
    EXPECT_EQ(Chat("127.0.0.5"), window) << "the window stays open without a connection";

    window->close();
    EXPECT_EQ(Links().LinkedConnection("127.0.0.5"), nullptr);
    EXPECT_TRUE(ChatTitles().empty());
}

// The machine gave up 127.0.0.1, the own end of the scan's connection to
// 127.0.0.5; the connection that a peer made to 127.0.0.2 stays.
TEST_F(ContactListTest, ConnectionsFromAnAddressTheMachineGaveUpGo) {
    Connect("127.0.0.5");
    const int incoming = socket(AF_INET, SOCK_STREAM, 0);
    const sockaddr_in from = IPv4Address("127.0.0.6", 0);
    const sockaddr_in to = IPv4Address("127.0.0.2", Window().ListeningPort());
    ASSERT_EQ(bind(incoming, reinterpret_cast<const sockaddr*>(&from), sizeof from), 0);
    ASSERT_EQ(connect(incoming, reinterpret_cast<const sockaddr*>(&to), sizeof to), 0);
    ASSERT_TRUE(RunEventsUntil([&] { return m_instance.ContactLines().size() == 2; }));

    Window().Discoverer().OwnAddressRemoved("127.0.0.1");
    EXPECT_EQ(m_instance.ContactLines(), std::vector<std::string>{"127.0.0.6"});
    EXPECT_EQ(m_recorder.Count("lostClient.wav"), 1);
    close(incoming);
}

}  // namespace
