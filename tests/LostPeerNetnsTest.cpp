#include <gtest/gtest.h>

#include <QTcpSocket>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

#include "chat/ChatWindow.h"
#include "net/ContactList.h"
#include "net/Redial.h"
#include "tests/support/EventLoop.h"
#include "tests/support/Instances.h"
#include "tests/support/ShownEntries.h"
#include "ui/ContactWindow.h"
#include "ui/Tray.h"

// Runs in a network namespace of its own (see tests/CMakeLists.txt), where
// nftables makes a peer's computer silent as sleep, a power cut or a pulled
// cable does: no packet goes to it or comes from it, and nothing says so.

namespace {

using std::chrono::seconds;

constexpr const char* kA = "127.0.0.11";
constexpr const char* kB = "127.0.0.12";

// Runs one nft command; the table it works in goes with the fixture.
void Nft(const std::string& command) {
    ASSERT_EQ(std::system(("nft '" + command + "'").c_str()), 0) << command;
}

size_t Count(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

// A at 127.0.0.11 and B at 127.0.0.12, both scanning both, listing each
// other; A's chat window with B is open.
class LostPeerTest : public testing::Test {
  protected:
    LostPeerTest() : m_settings(std::to_string(FreeLoopbackPort()) + "\n11 12\n127.0.0.\n") {}
    ~LostPeerTest() override {
        static_cast<void>(std::system("nft delete table inet lostpeer 2>/dev/null"));
    }

    void SetUp() override {
        Nft("add table inet lostpeer");
        Nft("add chain inet lostpeer out { type filter hook output priority 0; }");
        a = std::make_unique<Instance>(kA, TestDesktopWithTray(true));
        ASSERT_TRUE(RunEventsUntil([&] { return a->HasScanned(); }));
        StartB();
        a->DoubleClickLine(0);
        chat = a->ChatTitled(kB);
        ASSERT_NE(chat, nullptr);
    }

    void StartB() {
        b = std::make_unique<Instance>(kB, TestDesktopWithTray(true));
        ASSERT_TRUE(RunEventsUntil([&] { return Lists(*a, {kB}) && Lists(*b, {kA}); }));
    }

    static bool Lists(Instance& instance, const std::vector<std::string>& lines) {
        return instance.ContactLines() == lines;
    }

    // Nothing goes to B's address or comes from it any more.
    static void SilenceB() {
        Nft(std::string("add rule inet lostpeer out ip daddr ") + kB + " drop");
    }
    // Nothing of the connections between A and B that are open now gets
    // through, as when B's computer restarted and forgot them.
    void ForgetConnectionsToB() {
        for (int i = 0; i < static_cast<int>(a->Window().Contacts().Count()); ++i) {
            const Connection* connection = a->Window().Contacts().ConnectionAt(i);
            const std::string local = std::to_string(connection->Socket().localPort());
            const std::string peer = std::to_string(connection->Socket().peerPort());
            Nft("add rule inet lostpeer out tcp sport " + local + " tcp dport " + peer + " drop");
            Nft("add rule inet lostpeer out tcp sport " + peer + " tcp dport " + local + " drop");
        }
    }
    static void LetEverythingThrough() { Nft("flush chain inet lostpeer out"); }

    std::string TranscriptOf(ChatWindow* window) { return Instance::TranscriptText(*window); }
    // The mark of A's own message at that place among A's entries.
    std::string MarkOf(size_t own) {
        std::vector<ShownEntry> mine;
        for (const ShownEntry& entry : ShownEntries(chat)) {
            if (entry.sender != kB) mine.push_back(entry);
        }
        return own < mine.size() ? mine[own].mark : "(none)";
    }

    Recorder m_recorder;
    SettingsDirectory m_settings;
    std::unique_ptr<Instance> a;
    std::unique_ptr<Instance> b;
    ChatWindow* chat = nullptr;
};

// The peer is given up within seconds, what was typed meanwhile waits and
// goes out once when the peer is back, and both sides find each other again
// by themselves.
TEST_F(LostPeerTest, ASilentPeerLeavesAndWhatWasTypedArrivesOnceWhenItIsBack) {
    SilenceB();
    Instance::TypeAndSend(*chat, "typed into the silence");
    ASSERT_TRUE(RunEventsUntil([&] { return MarkOf(0) == "Waiting for 127.0.0.12"; }));
    ASSERT_TRUE(RunEventsUntil([&] { return Lists(*a, {}) && Lists(*b, {}); }, seconds(30)));
    EXPECT_EQ(Count(TranscriptOf(chat), "127.0.0.12 left"), 1u);
    EXPECT_EQ(m_recorder.Count("lostClient.wav"), 2) << "one in each instance";
    Instance::TypeAndSend(*chat, "typed while it was away");
    EXPECT_GE(a->Window().Contacts().Redialling().DialledAddresses(), 1);

    LetEverythingThrough();
    ASSERT_TRUE(RunEventsUntil([&] { return Lists(*a, {kB}) && Lists(*b, {kA}); }, seconds(90)));
    EXPECT_EQ(Count(TranscriptOf(chat), "127.0.0.12 is back"), 1u);
    ChatWindow* chatInB = b->ChatTitled(kA);
    ASSERT_TRUE(RunEventsUntil([&] {
        chatInB = b->ChatTitled(kA);
        return chatInB != nullptr &&
               TranscriptOf(chatInB).find("typed while it was away") != std::string::npos;
    }));
    const std::string received = TranscriptOf(chatInB);
    EXPECT_EQ(Count(received, "typed into the silence"), 1u) << received;
    EXPECT_LT(received.find("typed into the silence"), received.find("typed while it was away"))
        << received;
    EXPECT_EQ(a->Window().Contacts().Redialling().DialledAddresses(), 0);
    EXPECT_TRUE(RunEventsUntil([&] {
        return MarkOf(0) == "\u2713 delivered (sent again)" && MarkOf(1) == "\u2713 delivered";
    })) << MarkOf(0)
        << " / " << MarkOf(1);
}

// However often the peer's computer restarts before its old connections are
// found dead, the new one is listed at once in the one row of its address,
// the conversation goes over it, and the dead ones go. What was in flight
// when it restarted is sent again over the new connection, and says so.
TEST_F(LostPeerTest, APeerThatRestartsAgainAndAgainIsListedOnceAndReached) {
    const std::string inFlight = "in flight at the last restart";
    for (int restart = 1; restart <= 4; ++restart) {
        ForgetConnectionsToB();
        if (restart == 4) Instance::TypeAndSend(*chat, inFlight);
        b.reset();
        StartB();
        EXPECT_EQ(a->ContactLines(), std::vector<std::string>{kB}) << "restart " << restart;
    }
    const std::string text = "after four restarts";
    Instance::TypeAndSend(*chat, text);
    ASSERT_TRUE(RunEventsUntil([&] {
        ChatWindow* chatInB = b->ChatTitled(kA);
        return chatInB != nullptr && TranscriptOf(chatInB).find(text) != std::string::npos;
    }));
    EXPECT_TRUE(RunEventsUntil([&] { return a->Window().Contacts().Count() == 1; }, seconds(30)));
    EXPECT_EQ(a->ContactLines(), std::vector<std::string>{kB});
    EXPECT_EQ(m_recorder.Count("lostClient.wav"), 0);
    EXPECT_TRUE(RunEventsUntil([&] { return MarkOf(0) == "\u2713 delivered (sent again)"; }))
        << MarkOf(0);
    EXPECT_EQ(Count(TranscriptOf(b->ChatTitled(kA)), inFlight), 1u);
}

}  // namespace
