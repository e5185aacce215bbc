/*
 * Runs two or three complete chat instances in one process and drives them as a user would: scan,
 * double-click, type, close, quit. The base fixture holds one recorder and one settings directory
 * for a whole test, so counts of sounds and message boxes are totals over its instances.
 * TwoPeersTest builds on it with a pair that is already connected. Whatever has to travel between
 * instances is waited for by running the event loop until a condition holds, and only then are the
 * details checked.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <QPushButton>

#include "chat/ChatWindow.h"
#include "net/Connection.h"
#include "tests/support/EventLoop.h"
#include "tests/support/Instances.h"
#include "ui/ContactWindow.h"
#include "ui/Tray.h"

namespace {

using std::chrono::milliseconds;

// Several instances in one process, each on a loopback address of its own,
// all scanning 127.0.0.2 to 127.0.0.4 on one port.
class PeersTest : public testing::Test {
  protected:
    // The text gives the port, then first and last host, then the prefix, so the scan targets are
    // the prefix followed by 2, 3 and 4.
    PeersTest() : m_settings(std::to_string(FreeLoopbackPort()) + "\n2 4\n127.0.0.\n") {}

    std::unique_ptr<Instance> Start(const char* address) {
        return std::make_unique<Instance>(address, TestDesktopWithTray(true));
    }

    // Starts an instance and waits until its scan has run.
    std::unique_ptr<Instance> StartAndScan(const char* address) {
        auto instance = Start(address);
        // A timeout is recorded without leaving the function, since the ASSERT macros cannot be
        // used where a value is returned.
        EXPECT_TRUE(RunEventsUntil([&] { return instance->HasScanned(); }));
        return instance;
    }

    // Compares the whole list including its order, so an extra, missing or repeated row fails.
    static bool Lists(Instance& instance, std::vector<std::string> lines) {
        return instance.ContactLines() == lines;
    }

    Recorder m_recorder;
    SettingsDirectory m_settings;
};

// Started one after the other, the first scan meets nobody, the second finds one peer and the
// third finds two. The earlier instances therefore learn of the later ones through incoming
// connections.
TEST_F(PeersTest, ThreeInstancesFindEachOtherThroughTheirScans) {
    auto a = StartAndScan("127.0.0.2");
    auto b = StartAndScan("127.0.0.3");
    auto c = StartAndScan("127.0.0.4");
    EXPECT_TRUE(RunEventsUntil([&] {
        return Lists(*a, {"127.0.0.3", "127.0.0.4"}) && Lists(*b, {"127.0.0.2", "127.0.0.4"}) &&
               Lists(*c, {"127.0.0.2", "127.0.0.3"});
    }));
    // The extra time lets a late duplicate row or sound show up before the counts are taken.
    RunEventsFor(milliseconds(300));
    EXPECT_EQ(a->ContactLines().size(), 2u);
    // Each of the three instances announces two others: 3 x 2 = 6.
    EXPECT_EQ(m_recorder.Count("newClient.wav"), 6);
    EXPECT_TRUE(m_recorder.messageBoxes.empty());
}

// Both scans find the other: two connections, one row on each side, one
// sound each.
TEST_F(PeersTest, InstancesStartedTogetherListEachOtherOnce) {
    auto a = Start("127.0.0.2");
    auto b = Start("127.0.0.3");
    EXPECT_TRUE(RunEventsUntil([&] {
        // Count() counts connections, not rows. Waiting for both of them matters, because a single
        // row would already be right after the first.
        return a->Window().Contacts().Count() == 2 && b->Window().Contacts().Count() == 2;
    }));
    EXPECT_TRUE(Lists(*a, {"127.0.0.3"}));
    EXPECT_TRUE(Lists(*b, {"127.0.0.2"}));
    EXPECT_EQ(m_recorder.Count("newClient.wav"), 2);
}

// Two instances, A at 127.0.0.2 started first, B at 127.0.0.3 whose scan
// found A: one connection between them.
class TwoPeersTest : public PeersTest {
  protected:
    void SetUp() override {
        a = StartAndScan("127.0.0.2");
        b = StartAndScan("127.0.0.3");
        // That B's scan has run does not mean A has listed B yet. A fatal failure here keeps the
        // test body from running.
        ASSERT_TRUE(RunEventsUntil([&] { return Lists(*a, {"127.0.0.3"}); }));
    }
    // Double-clicks B's line in A and returns the chat window that opens.
    ChatWindow* OpenChatWithB() {
        // Row 0 is B, because A lists nobody else.
        a->DoubleClickLine(0);
        ChatWindow* chat = a->ChatTitled("127.0.0.3");
        // Callers must check the result for null themselves, since this only records the failure.
        EXPECT_NE(chat, nullptr);
        return chat;
    }
    // The connection A's chat window with B sends over.
    Connection* LinkedToB() { return a->Window().Links().LinkedConnection("127.0.0.3"); }

    // As members of the derived class, both instances are destroyed before the recorder and the
    // settings directory of the base.
    std::unique_ptr<Instance> a;
    std::unique_ptr<Instance> b;
};

TEST_F(TwoPeersTest, MessageOpensAChatWindowOnTheOtherSideAndTheReplyComesBack) {
    ChatWindow* chatInA = OpenChatWithB();
    ASSERT_NE(chatInA, nullptr);
    Instance::TypeAndSend(*chatInA, "hello from a");

    ASSERT_TRUE(RunEventsUntil([&] { return b->ChatTitled("127.0.0.2") != nullptr; }));
    ChatWindow* chatInB = b->ChatTitled("127.0.0.2");
    // The window and its text are awaited separately, so the test does not rely on both being
    // there at once.
    ASSERT_TRUE(RunEventsUntil([&] {
        return Instance::TranscriptText(*chatInB).find("hello from a") != std::string::npos;
    }));
    EXPECT_NE(Instance::TranscriptText(*chatInB).find("127.0.0.2 says:"), std::string::npos);
    EXPECT_TRUE(chatInB->isVisible());
    // Counted before the reply goes out, because the recorder hears both instances.
    EXPECT_EQ(m_recorder.Count("newMsg.wav"), 1);

    Instance::TypeAndSend(*chatInB, "hello back");
    EXPECT_TRUE(RunEventsUntil([&] {
        return Instance::TranscriptText(*chatInA).find("hello back") != std::string::npos;
    }));
    EXPECT_EQ(a->Window().Chats().Windows().size(), 1u);
}

TEST_F(TwoPeersTest, PeerLeavingAndReturningRelinksTheSameWindow) {
    ChatWindow* chat = OpenChatWithB();
    ASSERT_NE(chat, nullptr);

    // Destroying the instance is how B leaves; A notices once events run.
    b.reset();
    ASSERT_TRUE(RunEventsUntil([&] { return Lists(*a, {}); }));
    EXPECT_EQ(LinkedToB(), nullptr);
    EXPECT_NE(Instance::TranscriptText(*chat).find("127.0.0.3 left"), std::string::npos);
    EXPECT_EQ(m_recorder.Count("lostClient.wav"), 1);

    b = StartAndScan("127.0.0.3");
    ASSERT_TRUE(RunEventsUntil([&] { return Lists(*a, {"127.0.0.3"}); }));
    EXPECT_EQ(a->ChatTitled("127.0.0.3"), chat);
    EXPECT_EQ(a->Window().Chats().Windows().size(), 1u);
    EXPECT_NE(Instance::TranscriptText(*chat).find("127.0.0.3 is back"), std::string::npos);
    ASSERT_NE(LinkedToB(), nullptr);
    // The kept window has to send over the connection listed now, not over the one that ended with
    // B.
    EXPECT_EQ(LinkedToB(), a->ConnectionTo("127.0.0.3"));
}

TEST_F(TwoPeersTest, ClosingAChatWindowLeavesTheConnectionListed) {
    ChatWindow* chat = OpenChatWithB();
    ASSERT_NE(chat, nullptr);
    Connection* connection = LinkedToB();
    ASSERT_NE(connection, nullptr);

    chat->close();
    ASSERT_TRUE(RunEventsUntil([&] { return a->Window().Chats().Windows().empty(); }));
    EXPECT_EQ(a->ContactLines(), std::vector<std::string>{"127.0.0.3"});
    // The same pointer as before shows that the connection was neither dropped nor replaced.
    EXPECT_EQ(a->ConnectionTo("127.0.0.3"), connection);
    EXPECT_EQ(LinkedToB(), nullptr);
}

TEST_F(TwoPeersTest, DoubleClickWithNothingSelectedDoesNothing) {
    a->DoubleClickLine(-1);
    EXPECT_TRUE(a->Window().Chats().Windows().empty());
}

}  // namespace
