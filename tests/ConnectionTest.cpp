/*
 * Checks how a listed connection turns bytes from its peer into transcript entries, and how it
 * queues outgoing text for a slow reader. A NUL byte ends each message in both directions. The
 * peer writes raw bytes, the event loop runs until the transcript or contact list shows their
 * effect, and then entries and sounds are counted. Waiting has to come before counting, since
 * nothing arrives until events run.
 */
#include <gtest/gtest.h>

#include <QPushButton>
#include <QScrollBar>
#include <string>

#include "chat/ChatWindow.h"
#include "chat/Transcript.h"
#include "net/Connection.h"
#include "tests/support/EventLoop.h"
#include "tests/support/Instances.h"
#include "tests/support/RawPeer.h"
#include "tests/support/ReliabilityReport.h"
#include "tests/support/ShownEntries.h"
#include "ui/ContactWindow.h"

namespace {

// One listed connection whose far end the test drives as a peer would.
class ConnectionTest : public testing::Test {
  protected:
    ChatWindow* Chat() { return FirstChat(m_contacts); }
    std::string Transcript() {
        // Empty until a first message opens a window, so waits can poll this from the start.
        return Chat() == nullptr ? std::string() : Instance::TranscriptText(*Chat());
    }
    bool TranscriptHas(const std::string& text) {
        return RunEventsUntil([&] { return Transcript().find(text) != std::string::npos; });
    }
    size_t Entries() { return ShownEntryCount(Chat()); }

    Recorder m_recorder;
    // Declared before the peer, which is built from it and so must be destroyed first.
    ContactWindow m_contacts{TestDesktop()};
    RawPeer m_peer{m_contacts};
};

TEST_F(ConnectionTest, IsListedOnceWithItsSound) {
    EXPECT_EQ(m_contacts.Contacts().Count(), 1u);
    EXPECT_EQ(m_recorder.Count("newClient.wav"), 1);
    EXPECT_EQ(m_peer.Connection()->PeerAddress(), "127.0.0.1");
}

TEST_F(ConnectionTest, MessagesInOneReadGiveOneEntryEachAndOneSound) {
    // The length is explicit because a plain literal would end at its first NUL: 4 + 4 + 6 = 14
    // bytes.
    ASSERT_TRUE(m_peer.Write(std::string("one\0two\0three\0", 14)));
    ASSERT_TRUE(TranscriptHas("three"));
    const std::string text = Transcript();
    EXPECT_LT(text.find("one"), text.find("two"));
    EXPECT_LT(text.find("two"), text.find("three"));
    EXPECT_EQ(Entries(), 3u);
    EXPECT_EQ(m_recorder.Count("newMsg.wav"), 1);
}

TEST_F(ConnectionTest, AReadOfMoreMessagesThanTheViewHoldsScrollsTheTranscript) {
    std::string messages;
    for (int i = 0; i < 40; ++i) messages += "message " + std::to_string(i) + '\0';
    ASSERT_TRUE(m_peer.Write(messages));
    ASSERT_TRUE(TranscriptHas("message 39"));
    EXPECT_EQ(Entries(), 40u);
    EXPECT_GT(Chat()->TranscriptView().verticalScrollBar()->value(), 0);
}

TEST_F(ConnectionTest, MessageSplitOverWritesGivesOneEntry) {
    ASSERT_TRUE(m_peer.Write("hel"));
    // Makes the connection take "hel" by itself; otherwise both writes could arrive in one read
    // and nothing would be split.
    ASSERT_TRUE(m_peer.WaitUntilRead());
    EXPECT_EQ(Chat(), nullptr) << "no window before a message is complete";
    ASSERT_TRUE(m_peer.Write(std::string("lo\0", 3)));
    ASSERT_TRUE(TranscriptHas("hello"));
    EXPECT_EQ(Entries(), 1u);
    EXPECT_TRUE(Chat()->isVisible());
}

TEST_F(ConnectionTest, BytesPendingAtCloseAreShownBeforeTheContactGoes) {
    // The 15 bytes are "done", its NUL and "last words"; the literal's own final NUL is left out,
    // so the second message stays unfinished.
    ASSERT_TRUE(m_peer.Write(std::string("done\0last words", 15)));
    ASSERT_TRUE(TranscriptHas("done"));
    m_peer.Close();
    ASSERT_TRUE(RunEventsUntil([&] { return m_contacts.Contacts().Count() == 0; }));
    // Checked without another wait: the text must already be there once the contact is gone.
    EXPECT_NE(Transcript().find("last words"), std::string::npos);
    EXPECT_EQ(Entries(), 2u);
    EXPECT_EQ(m_recorder.Count("lostClient.wav"), 1);
}

TEST_F(ConnectionTest, ResetInTheMiddleOfAMessageStillShowsItsBytesUnderThePeerAddress) {
    ASSERT_TRUE(m_peer.Write("cut sho"));
    // A reset can discard bytes not yet read, so they must be taken in first.
    ASSERT_TRUE(m_peer.WaitUntilRead());
    m_peer.Reset();
    ASSERT_TRUE(RunEventsUntil([&] { return m_contacts.Contacts().Count() == 0; }));
    EXPECT_NE(Transcript().find("127.0.0.1 says:"), std::string::npos);
    EXPECT_NE(Transcript().find("cut sho"), std::string::npos);
    ReportReliability("Fault", "the peer resets in the middle of a message",
                      "its bytes so far shown as a last message under its address, then the "
                      "contact removed");
}

TEST_F(ConnectionTest, PeerThatNeverSendsANulIsShownIn4096ByteMessages) {
    ASSERT_TRUE(m_peer.Write(std::string(4096 * 2, 'z')));
    ASSERT_TRUE(RunEventsUntil([&] { return Entries() == 2; }));
    // The 8192 bytes make two entries; a run of 4097 would mean one had passed 4096.
    EXPECT_EQ(Transcript().find(std::string(4097, 'z')), std::string::npos);
}

// More than the loopback socket buffers of both ends and the connection's
// own queue can hold while the peer reads nothing: what fits waits and goes
// out in order, what does not is refused whole, and the queue takes messages
// again once the peer has read.
TEST_F(ConnectionTest, WhatTheSocketCannotTakeNowGoesOutLaterInOrderUpToTheBound) {
    std::string expected;
    std::string refused;
    for (int i = 0; i < 8000 && refused.empty(); ++i) {
        // The number and changing letter make each message distinct, so a lost or swapped one
        // shows in the comparison.
        const std::string text =
            std::to_string(i) + ":" + std::string(4000, static_cast<char>('a' + i % 26));
        if (m_peer.Connection()->SendText(QByteArray::fromStdString(text))) {
            expected += text + '\0';
        } else {
            refused = text;
        }
    }
    ASSERT_FALSE(refused.empty()) << "the queue took 32 MB for a peer that reads nothing";
    // Accepted bytes include those already passed to the socket, so this sum is at least what the
    // queue would have held with the refused text and its NUL.
    EXPECT_GT(expected.size() + refused.size() + 1,
              static_cast<size_t>(Connection::kMaxUnsentBytes))
        << "a message was refused that fitted";
    EXPECT_FALSE(m_peer.Connection()->SendText(QByteArray::fromStdString(refused)));

    const std::string received = m_peer.Read(expected.size());
    EXPECT_EQ(received.size(), expected.size());
    EXPECT_TRUE(received == expected) << "bytes lost, repeated or out of order";
    EXPECT_TRUE(m_peer.Connection()->SendText("room again"));
    // Ten characters and the NUL; a leftover piece of the refused message would show up here
    // first.
    EXPECT_EQ(m_peer.Read(11), std::string("room again") + '\0');
}

}  // namespace
