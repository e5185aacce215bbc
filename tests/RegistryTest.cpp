/*
 * Checks how the contact window keeps its list of connections and its chat windows in step as
 * peers come, go and send. The settings give an empty scan range, so contacts appear only when a
 * test connects a RawPeer. A connection and a chat window point at each other through m_pChatDlg
 * and m_pSocket, and the tests look at both ends after each change. Effects of a peer closing or
 * writing need the event loop, while direct calls on the dialogs are checked at once.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "chat/ChatDlg.h"
#include "net/ClientSocket.h"
#include "res/Resource.h"
#include "tests/support/EventLoop.h"
#include "tests/support/Instances.h"
#include "tests/support/RawPeer.h"

namespace {

// A contact window (with an empty scan range) and peers on loopback
// addresses of the test's choosing.
class RegistryTest : public testing::Test {
  protected:
    // The range runs from 2 to 1, so the scan has no host to try.
    RegistryTest() : m_settings(std::to_string(FreeLoopbackPort()) + " 2 1 127.0.0.\n") {}

    // Each peer sits in its own heap object, so the returned reference stays valid when later
    // calls make the vector grow.
    RawPeer& Connect(const char* address) {
        m_peers.push_back(std::make_unique<RawPeer>(m_instance.Dlg(), address));
        return *m_peers.back();
    }
    CKestrovaDlg& Dlg() { return m_instance.Dlg(); }
    std::vector<CString> ChatTitles() {
        std::vector<CString> titles;
        for (CChatDlg* chat : Dlg().Chats().Chats()) {
            titles.emplace_back();
            chat->GetWindowText(titles.back());
        }
        return titles;
    }

    Recorder m_recorder;
    SettingsDirectory m_settings;
    // Members are built in this order and destroyed in reverse: the settings exist before the
    // instance starts, and the peers, which were given its dialog, go before it does.
    Instance m_instance{"127.0.0.2"};
    std::vector<std::unique_ptr<RawPeer>> m_peers;
};

TEST_F(RegistryTest, ContactsLeaveFromTheMiddleAndTheTailInOrder) {
    Connect("127.0.0.5");
    RawPeer& middle = Connect("127.0.0.6");
    RawPeer& tail = Connect("127.0.0.7");
    EXPECT_EQ(m_instance.ContactLines(),
              (std::vector<CString>{"127.0.0.5", "127.0.0.6", "127.0.0.7"}));

    middle.Close();
    ASSERT_TRUE(RunEventsUntil([&] { return m_instance.ContactLines().size() == 2; }));
    EXPECT_EQ(m_instance.ContactLines(), (std::vector<CString>{"127.0.0.5", "127.0.0.7"}));
    EXPECT_EQ(m_recorder.Count("lostClient.wav"), 1);
    // With the middle line gone, index 1 means 127.0.0.7. The title check shows that the line
    // still leads to its own connection after the shift.
    m_instance.DoubleClickLine(1);
    EXPECT_EQ(ChatTitles(), std::vector<CString>{"127.0.0.7"});

    tail.Close();
    ASSERT_TRUE(RunEventsUntil([&] { return m_instance.ContactLines().size() == 1; }));
    EXPECT_EQ(m_instance.ContactLines(), std::vector<CString>{"127.0.0.5"});
}

TEST_F(RegistryTest, RemovingAConnectionThatIsNotListedDeletesItAndChangesNoLine) {
    Connect("127.0.0.5");
    // This socket was never listed, and the test keeps no pointer to it, so ownership passes to
    // RemoveClient. The lost sound is still played once although no line changes.
    Dlg().RemoveClient(new CClientSocket(Dlg()));
    EXPECT_EQ(m_instance.ContactLines(), std::vector<CString>{"127.0.0.5"});
    EXPECT_EQ(m_recorder.Count("lostClient.wav"), 1);
}

TEST_F(RegistryTest, ChatWindowsCloseFromTheMiddleAndTheTailInOrder) {
    for (const char* address : {"127.0.0.5", "127.0.0.6", "127.0.0.7"}) {
        Dlg().OpenChat(Connect(address).Connection());
    }
    ASSERT_EQ(ChatTitles(), (std::vector<CString>{"127.0.0.5", "127.0.0.6", "127.0.0.7"}));

    // A window that OpenChat did not create; trying to remove it must leave the three registered
    // ones alone.
    CChatDlg stray(Dlg());
    Dlg().RemoveChat(&stray);
    EXPECT_EQ(ChatTitles().size(), 3u);

    m_instance.ChatTitled("127.0.0.6")->OnCommand(IDCANCEL, BN_CLICKED);
    EXPECT_EQ(ChatTitles(), (std::vector<CString>{"127.0.0.5", "127.0.0.7"}));
    // Index 1 is the peer at 127.0.0.6. Its connection outlives the window, so its pointer to the
    // window has to be cleared.
    EXPECT_EQ(m_peers[1]->Connection()->m_pChatDlg, nullptr);
    m_instance.ChatTitled("127.0.0.7")->OnCommand(IDCANCEL, BN_CLICKED);
    EXPECT_EQ(ChatTitles(), std::vector<CString>{"127.0.0.5"});
}

TEST_F(RegistryTest, WindowsAreFoundByWholeTitlesOnly) {
    struct MatchCase {
        const char* window;
        const char* connection;
        bool linked;
    };
    // The first two pairs are prefixes of each other, one in each direction, so a search for part
    // of a title would link them wrongly. Only the equal pair may link.
    const MatchCase cases[] = {
        {"127.0.0.5", "127.0.0.50", false},
        {"127.0.0.50", "127.0.0.5", false},
        {"127.0.0.7", "127.0.0.7", true},
    };
    for (const MatchCase& c : cases) {
        RawPeer& first = Connect(c.window);
        Dlg().OpenChat(first.Connection());
        // The pointer is taken while the connection still exists. After the close the window
        // remains with no socket, ready to be matched by the next connection.
        CChatDlg* window = first.Connection()->m_pChatDlg;
        first.Close();
        ASSERT_TRUE(RunEventsUntil([&] { return window->m_pSocket == nullptr; }));

        RawPeer& second = Connect(c.connection);
        EXPECT_EQ(second.Connection()->m_pChatDlg == window, c.linked)
            << c.window << " " << c.connection;
        EXPECT_EQ(window->GetDlgItem(IDC_SEND)->IsWindowEnabled(), c.linked) << c.window;
        // Window and contact are both removed before the next pair, so that an old title cannot
        // match there.
        window->OnCommand(IDCANCEL, BN_CLICKED);
        second.Close();
        ASSERT_TRUE(RunEventsUntil([&] { return Dlg().Contacts().Clients().empty(); }));
    }
}

TEST_F(RegistryTest, NewConnectionIsLinkedToTheOpenWindowOfItsAddressWithoutANewWindow) {
    Dlg().OpenChat(Connect("127.0.0.5").Connection());
    RawPeer& seven = Connect("127.0.0.7");
    Dlg().OpenChat(seven.Connection());
    CChatDlg* window = seven.Connection()->m_pChatDlg;

    RawPeer& again = Connect("127.0.0.7");
    EXPECT_EQ(ChatTitles().size(), 2u);
    EXPECT_EQ(again.Connection()->m_pChatDlg, window);
    EXPECT_EQ(window->m_pSocket, again.Connection());
    // The newest connection takes the window over, and the older one, though still connected, must
    // let go of it; otherwise two connections would point to one window.
    EXPECT_EQ(seven.Connection()->m_pChatDlg, nullptr);
    EXPECT_TRUE(window->GetDlgItem(IDC_SEND)->IsWindowEnabled());
}

TEST_F(RegistryTest, AMessageMovesTheWindowToTheConnectionThatCarriedIt) {
    RawPeer& older = Connect("127.0.0.5");
    RawPeer& newer = Connect("127.0.0.5");
    // The length 15 covers 14 characters and the closing null, which a string built without a
    // length would drop.
    ASSERT_TRUE(older.Write(std::string("from the older\0", 15)));
    ASSERT_TRUE(RunEventsUntil([&] { return older.Connection()->m_pChatDlg != nullptr; }));
    CChatDlg* window = older.Connection()->m_pChatDlg;

    ASSERT_TRUE(newer.Write(std::string("from the newer\0", 15)));
    // Both connections share an address, so the window follows the one whose message arrived last.
    ASSERT_TRUE(RunEventsUntil([&] { return newer.Connection()->m_pChatDlg == window; }));
    EXPECT_EQ(older.Connection()->m_pChatDlg, nullptr);
    EXPECT_EQ(window->m_pSocket, newer.Connection());
    EXPECT_EQ(ChatTitles().size(), 1u);

    window->OnCommand(IDCANCEL, BN_CLICKED);
    EXPECT_EQ(older.Connection()->m_pChatDlg, nullptr);
    EXPECT_EQ(newer.Connection()->m_pChatDlg, nullptr);
}

}  // namespace
