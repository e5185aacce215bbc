#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QHostAddress>
#include <QTcpSocket>
#include <chrono>
#include <memory>
#include <vector>

#include "chat/ChatWindow.h"
#include "chat/ChatWindows.h"
#include "chat/Transcript.h"
#include "net/ContactList.h"
#include "tests/support/EventLoop.h"
#include "ui/Conversations.h"
#include "ui/OpeningPace.h"

// The pace at which peers' messages may open chat windows by themselves,
// and what becomes of the conversations past it.

namespace {

using std::chrono::milliseconds;

// At most the given number within any period, counted from each opening:
// once the period since the oldest has passed, one more may open.
TEST(OpeningPaceTest, AllowsTheNumberWithinAPeriodAndOneMoreOnceTheOldestIsPast) {
    OpeningPace pace(3, milliseconds(300));
    EXPECT_TRUE(pace.TakeOne());
    EXPECT_TRUE(pace.TakeOne());
    EXPECT_TRUE(pace.TakeOne());
    EXPECT_FALSE(pace.TakeOne());
    EXPECT_FALSE(pace.TakeOne()) << "a refusal does not count";
    ASSERT_TRUE(RunEventsUntil([&] { return pace.TakeOne(); }));
    EXPECT_TRUE(pace.TakeOne());
    EXPECT_TRUE(pace.TakeOne());
    EXPECT_FALSE(pace.TakeOne()) << "three again within the new period";
}

// A contact list, its chat windows and their conversations, as the contact
// window wires them, with peers on loopback addresses.
class HeldConversationsTest : public testing::Test {
  protected:
    explicit HeldConversationsTest(milliseconds period = milliseconds(60'000))
        : m_conversations(
              m_contacts, m_chats, [](const QString&) {}, OpeningPace(kShown, period)) {
        EXPECT_FALSE(m_contacts.Listen(QStringLiteral("127.0.0.1"), 0));
        QObject::connect(&m_contacts, &ContactList::Added, [this](Connection* connection) {
            QObject::connect(connection, &Connection::MessagesArrived, &m_conversations,
                             &Conversations::ShowMessages);
        });
    }

    static QString Address(int peer) { return QStringLiteral("127.0.0.%1").arg(10 + peer); }

    void Write(int peer, const QByteArray& message) {
        while (static_cast<int>(m_peers.size()) <= peer) {
            auto socket = std::make_unique<QTcpSocket>();
            socket->bind(QHostAddress(Address(static_cast<int>(m_peers.size()))));
            socket->connectToHost(QHostAddress::LocalHost, m_contacts.ListeningPort());
            m_peers.push_back(std::move(socket));
        }
        m_peers[peer]->write(message + '\0');
    }

    bool Shows(int peer, int messages) {
        const ChatWindow* window = m_chats.Find(Address(peer));
        return window != nullptr &&
               window->TranscriptView().document()->blockCount() == 1 + 2 * messages;
    }

    bool IsShown(int peer) { return m_chats.Find(Address(peer))->isVisible(); }

    static constexpr int kShown = 3;
    ContactList m_contacts;
    ChatWindows m_chats{nullptr};
    Conversations m_conversations;
    std::vector<std::unique_ptr<QTcpSocket>> m_peers;
};

// Past the pace a conversation waits unread out of sight: nothing of it is
// lost, and it counts among the unread; the user's turning to it shows it.
TEST_F(HeldConversationsTest, ConversationsPastThePaceWaitUnreadOutOfSight) {
    constexpr int kPeers = 5;
    for (int peer = 0; peer < kPeers; ++peer) Write(peer, "hello");
    ASSERT_TRUE(RunEventsUntil([&] {
        for (int peer = 0; peer < kPeers; ++peer) {
            if (!Shows(peer, 1)) return false;
        }
        return true;
    }));
    int shown = 0;
    for (int peer = 0; peer < kPeers; ++peer) {
        shown += IsShown(peer) ? 1 : 0;
        EXPECT_TRUE(IsShown(peer) || m_chats.Find(Address(peer))->HasUnread()) << peer;
    }
    EXPECT_EQ(shown, kShown);

    int held = 0;
    while (held < kPeers && IsShown(held)) ++held;
    ASSERT_LT(held, kPeers);
    m_chats.Find(Address(held))->BringForward();
    ASSERT_TRUE(RunEventsUntil([&] { return IsShown(held); }));
    Write(held, "more");
    ASSERT_TRUE(RunEventsUntil([&] { return Shows(held, 2); }));
    EXPECT_TRUE(IsShown(held));
}

class ShortPaceTest : public HeldConversationsTest {
  protected:
    ShortPaceTest() : HeldConversationsTest(milliseconds(300)) {}
};

// A conversation kept out of sight opens with its next message once the
// pace allows: a peer who wrote during a storm of windows is not kept out of
// sight for good.
TEST_F(ShortPaceTest, AHeldConversationOpensWithALaterMessageOnceThePaceAllows) {
    for (int peer = 0; peer <= kShown; ++peer) Write(peer, "hello");
    ASSERT_TRUE(RunEventsUntil([&] { return Shows(kShown, 1); }));
    ASSERT_TRUE(RunEventsUntil([&] {
        for (int peer = 0; peer < kShown; ++peer) {
            if (!Shows(peer, 1)) return false;
        }
        return true;
    }));
    int held = 0;
    while (held <= kShown && IsShown(held)) ++held;
    ASSERT_LE(held, kShown) << "one of the four is past the pace";
    QElapsedTimer sinceTheOpenings;
    sinceTheOpenings.start();
    ASSERT_TRUE(RunEventsUntil([&] { return sinceTheOpenings.elapsed() > 300; }));
    Write(held, "later");
    ASSERT_TRUE(RunEventsUntil([&] { return Shows(held, 2); }));
    EXPECT_TRUE(IsShown(held));
}

}  // namespace
