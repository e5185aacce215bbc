/*
 * Sets a contact window against a raw loopback peer and disturbs the connection: the peer closes
 * or resets, the chat window closes mid-message, a second connection replaces the first, or the
 * peer stops reading. The fixture leaves one chat window open, and the tests work it from both
 * ends, typing as the user and writing, reading or closing as the peer. Whatever the peer does
 * shows up only once the event loop has run, so a wait on a condition comes before the checks. A
 * reliability report closes each test.
 */
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <ostream>
#include <string>

#include "chat/ChatWindow.h"
#include "net/Connection.h"
#include "tests/support/EventLoop.h"
#include "tests/support/Instances.h"
#include "tests/support/LoopGapMeter.h"
#include "tests/support/RawPeer.h"
#include "tests/support/ReliabilityReport.h"
#include "tests/support/ShownEntries.h"
#include "ui/ContactWindow.h"

namespace {

using namespace std::chrono_literals;
using namespace std::string_literals;

// A full message box: its number, then filler up to 4,095 characters.
std::string FullMessage(int number) {
    std::string text = std::to_string(number) + ":";
    // With its closing NUL the message takes 4,096 bytes on the wire. The filler letter follows
    // the number: 27 gives "27:" and then 4,092 times 'b', since 27 % 26 is 1.
    text.resize(4095, static_cast<char>('a' + number % 26));
    return text;
}

// One listed connection whose far end the test drives, with the chat window
// its first message opened.
class FaultTest : public testing::Test {
  protected:
    void SetUp() override {
        // The NUL ends a message; without it nothing would be complete and the wait for the chat
        // window would run out.
        ASSERT_TRUE(m_peer.Write("hello"s + '\0'));
        ASSERT_TRUE(RunEventsUntil([&] { return Chat() != nullptr; }));
    }
    // Looks the window up at each call, because a test may close it and get another. The result is
    // null while none is open, so helpers that go through it need an open window.
    ChatWindow* Chat() { return FirstChat(m_contacts); }
    bool SendEnabled() { return Chat()->SendButton().isEnabled(); }
    std::string MessageBoxText() { return Chat()->MessageBox().text().toStdString(); }
    // The connection the chat window sends over.
    ::Connection* Linked() { return m_contacts.Links().LinkedConnection(Chat()->PeerAddress()); }
    std::string LastLine() {
        const std::string transcript = Instance::TranscriptText(*Chat());
        // With no newline in the transcript, rfind gives npos and npos + 1 wraps to 0, so the
        // whole text comes back.
        return transcript.substr(transcript.rfind('\n') + 1);
    }
    // A message that went is cleared from the box; one refused stays.
    bool Refused() { return !MessageBoxText().empty(); }
    // Presses Send once per turn of the event loop, as fast as a user could.
    void SendFromTheLoop(int count, const std::function<std::string(int)>& text) {
        // The lambdas refer to these locals, and the timer dies with them on return, so no send
        // can follow. Numbers start at 0 in each call: a second call repeats the first texts.
        int sent = 0;
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, [&] {
            if (sent < count) Instance::TypeAndSend(*Chat(), text(sent++));
        });
        timer.start(0);
        EXPECT_TRUE(RunEventsUntil([&] { return sent == count; }, 600s));
    }

    // Members are built in this order and destroyed in reverse: the peer needs the contact window
    // to exist first and must go before it.
    Recorder m_recorder;
    ContactWindow m_contacts{TestDesktop()};
    RawPeer m_peer{m_contacts};
};

enum class PeerEnd { Close, Reset };

// googletest finds this by argument lookup, and PrintToStringParamName makes the result part of
// the test's name, so it must stay letters, digits or underscores.
void PrintTo(PeerEnd end, std::ostream* out) {
    *out << (end == PeerEnd::Close ? "Close" : "Reset");
}

class PeerGoesWhileSendingTest : public FaultTest, public testing::WithParamInterface<PeerEnd> {};

TEST_P(PeerGoesWhileSendingTest, ContactGoesAndWhatIsSentThenWaitsInTheWindow) {
    // The peer reads nothing and asks for a small buffer, while 50 messages make 204,800 bytes, so
    // that data is still under way when it goes.
    m_peer.SetReceiveBuffer(4096);
    SendFromTheLoop(50, FullMessage);
    GetParam() == PeerEnd::Close ? m_peer.Close() : m_peer.Reset();
    SendFromTheLoop(20, FullMessage);

    ASSERT_TRUE(RunEventsUntil([&] { return m_contacts.Contacts().Count() == 0; }));
    // Counted after the contact has gone, so that the one message typed next accounts for the
    // whole difference.
    const size_t shown = ShownEntryCount(Chat());
    Instance::TypeAndSend(*Chat(), "after the end");
    EXPECT_EQ(ShownEntryCount(Chat()), shown + 1) << "the message waits for the peer";
    EXPECT_EQ(MessageBoxText(), "");
    EXPECT_EQ(m_recorder.Count("lostClient.wav"), 1);
    ReportReliability("Fault",
                      GetParam() == PeerEnd::Close
                          ? "the peer closes while its chat window is open and the user sends"
                          : "the peer resets while its chat window is open and the user sends",
                      "contact removed once with its sound, window and its " +
                          WithThousands(shown) +
                          " entries kept, a message sent then waits for the peer");
}

INSTANTIATE_TEST_SUITE_P(Ends, PeerGoesWhileSendingTest,
                         testing::Values(PeerEnd::Close, PeerEnd::Reset),
                         testing::PrintToStringParamName());

TEST_F(FaultTest, ChatWindowClosedWhileAMessageArrivesReopensWithTheWholeMessage) {
    ASSERT_TRUE(m_peer.Write("half of a mes"));
    // Makes sure the first half was taken in while the old window was open; otherwise both halves
    // could arrive together after it closed.
    ASSERT_TRUE(m_peer.WaitUntilRead());
    QTest::keyClick(Chat(), Qt::Key_Escape);
    // Without this wait the later one for a window could be met by the old window.
    ASSERT_TRUE(RunEventsUntil([&] { return Chat() == nullptr; }));
    ASSERT_TRUE(m_peer.Write("sage"s + '\0'));
    ASSERT_TRUE(RunEventsUntil([&] { return Chat() != nullptr; }));

    const std::vector<ShownEntry> entries = ShownEntries(Chat());
    // The "hello" of the setup went with the old window, so only the joined message is here.
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].text, "half of a message");
    EXPECT_TRUE(SendEnabled());
    EXPECT_EQ(Linked(), m_peer.Connection());
    ReportReliability("Fault", "the chat window is closed while a message is arriving",
                      "a new window opened with the whole message, linked to the connection");
}

TEST_F(FaultTest, OldConnectionEndingAfterThePeersNewOneLeavesTheWindowWithTheNewOne) {
    RawPeer again(m_contacts);
    ASSERT_EQ(Linked(), again.Connection());
    ASSERT_TRUE(m_peer.Write("late words"s + '\0'));
    m_peer.Close();
    // Two connections are listed until the old one ends; a count of one means its end has been
    // handled, and its last words must be shown by then.
    ASSERT_TRUE(RunEventsUntil([&] { return m_contacts.Contacts().Count() == 1; }));

    EXPECT_EQ(ShownEntries(Chat()).back().text, "late words");
    EXPECT_TRUE(SendEnabled());
    EXPECT_EQ(Linked(), again.Connection());
    Instance::TypeAndSend(*Chat(), "reply");
    EXPECT_EQ(again.Read(6), "reply"s + '\0');
    ReportReliability("Fault",
                      "a peer's old connection ends, with messages still unread, after its new "
                      "one is listed",
                      "the old messages shown; the chat window stays with the new connection");
}

// The user goes on sending to a peer that reads nothing: every message the
// connection took arrives once, in order, when the peer reads again; the
// first one it cannot take stays in the box, with a line that says why.
TEST_F(FaultTest, PeerThatStopsReadingGetsEveryQueuedByteInOrderAndTheUserIsToldOfTheRest) {
    // The loopback socket buffers take a few megabytes besides the queue.
    constexpr int kMessages = 4 * static_cast<int>(Connection::kMaxUnsentBytes / 4096);
    const size_t before = ShownEntryCount(Chat());
    LoopGapMeter gaps;
    int typed = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        // The check for a refusal comes first, so the refused text is not typed over. The refused
        // message is counted in typed as well.
        if (typed < kMessages && !Refused()) Instance::TypeAndSend(*Chat(), FullMessage(typed++));
    });
    timer.start(0);
    ASSERT_TRUE(RunEventsUntil([&] { return typed == kMessages || Refused(); }, 600s));
    // Once "read again" empties the box below, a running timer would go on typing numbered
    // messages.
    timer.stop();

    // The loop offers four times what the queue limit holds, so it must meet a refusal: a limit of
    // 4 MB would give 4 * 1,024 = 4,096 messages.
    ASSERT_TRUE(Refused()) << kMessages << " messages of 4,095 characters all taken";
    // The last one typed was refused. If typed is 1,500, numbers 0 to 1,498 were taken and 1,499
    // is in the box.
    const int taken = typed - 1;
    EXPECT_EQ(ShownEntryCount(Chat()) - before, static_cast<size_t>(taken));
    EXPECT_EQ(MessageBoxText(), FullMessage(taken));
    EXPECT_EQ(LastLine(),
              "Not sent: 127.0.0.1 has not read the last 4 MB sent to it. The "
              "message stays in the box.");
    std::string expected;
    for (int i = 0; i < taken; ++i) expected += FullMessage(i) + '\0';
    const std::string received = m_peer.Read(expected.size());
    // Compared as a bool, since EXPECT_EQ would print megabytes on failure. The four-iterator
    // mismatch also copes with a received string that is too short.
    EXPECT_TRUE(received == expected)
        << "bytes lost, repeated or out of order: " << received.size() << " of " << expected.size()
        << " bytes came, the first difference at "
        << std::mismatch(received.begin(), received.end(), expected.begin(), expected.end()).first -
               received.begin();
    Instance::TypeAndSend(*Chat(), "read again");
    // Ten characters and the NUL. Had any part of the refused message been queued, its bytes would
    // come first here.
    EXPECT_EQ(m_peer.Read(11), "read again"s + '\0');
    ReportReliability(
        "Fault", "the peer stops reading while the user sends messages of 4,095 characters",
        WithThousands(taken) + " taken (" + std::to_string(expected.size() >> 20) + " MB), " +
            (received == expected ? "every byte arrived once, in order"
                                  : "BYTES LOST OR OUT OF ORDER") +
            ", once it read again; the next stayed in the box with a line that "
            "says why; longest event-loop gap " +
            std::to_string(gaps.Longest().count()) + " ms");
}

}  // namespace
