#include <gtest/gtest.h>

#include <QAbstractTextDocumentLayout>
#include <QColor>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextLayout>
#include <cstring>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "chat/ChatWindow.h"
#include "chat/Transcript.h"
#include "tests/support/EventLoop.h"
#include "tests/support/ShownEntries.h"

// The delivery marks on the sender lines of own entries, the notices of the
// peer leaving and coming back, and Send without a connection, on a chat
// window of its own.

namespace {

const QString kPeer = QStringLiteral("198.51.100.2");
const QString kOwnName = QStringLiteral("myhost");
const QColor kBlue(0, 0, 255);
const QColor kGrey(128, 128, 128);

// One fragment of a paragraph: its text (UTF-8), colour and weight.
struct Fragment {
    std::string text;
    QColor colour;
    bool bold = false;
    bool operator==(const Fragment&) const = default;
};

void PrintTo(const Fragment& fragment, std::ostream* out) {
    *out << '"' << fragment.text << "\" " << fragment.colour.name().toStdString()
         << (fragment.bold ? " bold" : " normal");
}

std::vector<Fragment> Fragments(const QTextBlock& block) {
    std::vector<Fragment> fragments;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextCharFormat format = it.fragment().charFormat();
        fragments.push_back({it.fragment().text().toStdString(), format.foreground().color(),
                             format.fontWeight() > QFont::Normal});
    }
    return fragments;
}

class MessageMarkTest : public testing::Test {
  protected:
    MessageMarkTest() { m_chat.Open(true); }

    Transcript& View() { return m_chat.TranscriptView(); }
    QTextDocument& Document() { return *View().document(); }
    OwnMessageId Send(const std::string& text) {
        return m_chat.ShowSent(QString::fromStdString(text), kOwnName);
    }
    // The newest own entry's sender line.
    QTextBlock LastSenderLine() { return Document().lastBlock().previous(); }
    // Every entry's text with the mark on its sender line, oldest first.
    std::vector<std::pair<std::string, std::string>> TextsAndMarks() {
        std::vector<std::pair<std::string, std::string>> shown;
        for (const ShownEntry& entry : ShownEntries(&m_chat))
            shown.emplace_back(entry.text, entry.mark);
        return shown;
    }

    ChatWindow m_chat{kPeer, nullptr};
};

struct Mark {
    MessageMark mark;
    bool sentAgain;
};

// A mark said of an entry, then another in its place.
struct TransitionCase {
    Mark from;
    Mark to;
    const char* line;
};

// The mark follows "says:" after a dash, in grey and not bold, and the one
// before it is gone whole; the message's own paragraph stays as it was, and
// the marks of other entries stay theirs.
TEST_F(MessageMarkTest, SenderLineSaysTheNewestMarkAsACopyGivesIt) {
    using enum MessageMark;
    const TransitionCase cases[] = {
        {{Sending, false}, {Sending, false}, ""},
        {{Sending, false}, {Waiting, false}, " \u2014 Waiting for 198.51.100.2"},
        {{Waiting, false}, {Delivered, false}, " \u2014 \u2713 delivered"},
        {{Waiting, false}, {NotDelivered, false}, " \u2014 Not delivered"},
        {{Waiting, false}, {Sending, true}, " \u2014 Sent again"},
        {{Sending, true}, {Waiting, true}, " \u2014 Sent again, waiting for 198.51.100.2"},
        {{Waiting, true}, {Delivered, true}, " \u2014 \u2713 delivered (sent again)"},
        {{Waiting, true}, {NotDelivered, true}, " \u2014 Not delivered"},
        {{Delivered, false}, {Delivered, false}, " \u2014 \u2713 delivered"},
        {{Waiting, false}, {Sending, false}, ""},
    };
    std::vector<std::pair<std::string, std::string>> expected;
    for (const TransitionCase& c : cases) {
        const std::string text = "message " + std::to_string(expected.size());
        SCOPED_TRACE(text);
        const OwnMessageId id = Send(text);
        const QTextBlock senderLine = LastSenderLine();
        m_chat.MarkMessage(id, c.from.mark, c.from.sentAgain);
        m_chat.MarkMessage(id, c.to.mark, c.to.sentAgain);

        const std::string mark = c.line;
        EXPECT_EQ(senderLine.text().toStdString(), "myhost says:" + mark);
        std::vector<Fragment> fragments{{"myhost says:", kBlue, true}};
        if (!mark.empty()) fragments.push_back({mark, kGrey, false});
        EXPECT_EQ(Fragments(senderLine), fragments);
        EXPECT_EQ(Fragments(senderLine.next()), (std::vector<Fragment>{{text, kBlue, false}}));
        expected.emplace_back(text,
                              mark.empty() ? "" : mark.substr(std::string(" \u2014 ").size()));
    }
    EXPECT_EQ(TextsAndMarks(), expected);
}

// The entries taken out go with their marks, and an id of theirs marks
// nothing; the entries left, and those added later, are marked where they
// are, after one removal and after another.
TEST_F(MessageMarkTest, MarksLandOnTheirEntriesAfterTheOldestWereTakenOut) {
    using enum MessageMark;
    const std::string waiting = "Waiting for 198.51.100.2";
    const std::string delivered = "\u2713 delivered";
    std::vector<OwnMessageId> ids{Send("one")};
    m_chat.ShowPeerMessages({"p1"});
    for (const char* text : {"two", "three", "four"}) ids.push_back(Send(text));
    for (const OwnMessageId id : ids) m_chat.MarkMessage(id, Waiting);

    m_chat.RemoveOldest(2, 2 * Transcript::kEntryParagraphs);
    const QString afterRemoval = Document().toPlainText();
    m_chat.MarkMessage(ids[0], Delivered);
    EXPECT_EQ(Document().toPlainText(), afterRemoval) << "the id of an entry taken out";
    m_chat.MarkMessage(ids[1], Delivered);
    ids.push_back(Send("five"));
    m_chat.ShowPeerMessages({"p2"});
    m_chat.MarkMessage(ids[4], NotDelivered);
    m_chat.MarkMessage(ids[2], Delivered, true);
    EXPECT_EQ(TextsAndMarks(), (std::vector<std::pair<std::string, std::string>>{
                                   {"two", delivered},
                                   {"three", delivered + " (sent again)"},
                                   {"four", waiting},
                                   {"five", "Not delivered"},
                                   {"p2", ""},
                               }));

    m_chat.RemoveOldest(2, 2 * Transcript::kEntryParagraphs);
    const QString afterSecondRemoval = Document().toPlainText();
    for (const OwnMessageId gone : {ids[0], ids[1], ids[2]}) m_chat.MarkMessage(gone, Waiting);
    for (const OwnMessageId never : {OwnMessageId{0}, ids.back() + 1}) {
        m_chat.MarkMessage(never, Waiting);
    }
    EXPECT_EQ(Document().toPlainText(), afterSecondRemoval) << "ids of no entry held";
    m_chat.MarkMessage(ids[3], Delivered);
    ids.push_back(Send("six"));
    m_chat.MarkMessage(ids[5], Waiting);
    EXPECT_EQ(TextsAndMarks(), (std::vector<std::pair<std::string, std::string>>{
                                   {"four", delivered},
                                   {"five", "Not delivered"},
                                   {"p2", ""},
                                   {"six", waiting},
                               }));
    EXPECT_EQ(ids, (std::vector<OwnMessageId>{1, 2, 3, 4, 5, 6}));
}

// A mark changes nothing but the mark: the view stays where the user has it,
// also when the sender line above it now takes more lines, or stays at its
// end; nothing waits unread and nothing is charged to the budget.
TEST_F(MessageMarkTest, MarkingLeavesTheViewAndTheUnreadStateAlone) {
    std::vector<OwnMessageId> ids;
    for (int i = 0; i < 80; ++i) ids.push_back(Send("message " + std::to_string(i)));
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(RunEventsUntil([&] { return other.isActiveWindow(); }));
    QSignalSpy unread(&m_chat, &ChatWindow::UnreadChanged);
    QSignalSpy messagesUnread(&m_chat, &ChatWindow::MessagesUnread);
    QSignalSpy shown(&m_chat, &ChatWindow::EntryShown);
    QScrollBar& scrollBar = *View().verticalScrollBar();
    const QAbstractTextDocumentLayout& layout = *Document().documentLayout();

    const QSize narrow = m_chat.minimumSize();
    m_chat.resize(narrow);
    ASSERT_TRUE(RunEventsUntil([&] { return m_chat.size() == narrow; }));
    // The toolkit lays the text out again in steps; the scroll range is whole at the last.
    ASSERT_TRUE(RunEventsUntil([&] {
        return scrollBar.maximum() ==
               Document().size().toSize().height() - View().viewport()->height();
    }));
    scrollBar.setValue(scrollBar.maximum() / 2);
    const QTextBlock top = View().cursorForPosition(QPoint(0, 0)).block();
    const qreal topInView = layout.blockBoundingRect(top).top() - scrollBar.value();
    // Entry i is paragraphs 2i + 1 and 2i + 2, after the empty first one.
    const int aboveEntry = (top.blockNumber() - 1) / 2 - 4;
    ASSERT_GE(aboveEntry, 0);
    const QTextBlock above = Document().findBlockByNumber(2 * aboveEntry + 1);
    const int linesBefore = above.layout()->lineCount();
    m_chat.MarkMessage(ids.at(static_cast<size_t>(aboveEntry)), MessageMark::Waiting, true);
    ASSERT_TRUE(above.text().endsWith(QStringLiteral("waiting for 198.51.100.2")));
    ASSERT_GT(above.layout()->lineCount(), linesBefore) << "the window is too wide for the test";
    m_chat.MarkMessage(ids.back(), MessageMark::Waiting, true);
    EXPECT_NEAR(layout.blockBoundingRect(top).top() - scrollBar.value(), topInView, 1.0)
        << "the scroll bar moves by whole pixels";
    EXPECT_LT(scrollBar.value(), scrollBar.maximum());

    ids.push_back(Send("at the end"));
    m_chat.MarkMessage(ids.back(), MessageMark::Waiting, true);
    EXPECT_TRUE(RunEventsUntil([&] { return LastLineInView(View()); }));
    EXPECT_EQ(scrollBar.value(), scrollBar.maximum());

    EXPECT_FALSE(m_chat.HasUnread());
    EXPECT_EQ(unread.count(), 0);
    EXPECT_EQ(messagesUnread.count(), 0);
    EXPECT_EQ(shown.count(), 1) << "only the entry sent";
}

// Send and Enter send with or without a connection; the box and Send tell a
// screen reader when the message goes.
TEST_F(MessageMarkTest, SendWorksWithoutAConnection) {
    struct LinkCase {
        bool linked;
        const char* described;
    };
    const LinkCase cases[] = {
        {false, "198.51.100.2 once it is back"},
        {true, "198.51.100.2"},
    };
    std::vector<std::string> sent;
    QObject::connect(&m_chat, &ChatWindow::SendRequested,
                     [&](const QString& peer, const QString& message) {
                         EXPECT_EQ(peer, kPeer);
                         sent.push_back(message.toStdString());
                     });
    for (const LinkCase& c : cases) {
        SCOPED_TRACE(c.linked ? "linked" : "without a connection");
        sent.clear();
        m_chat.SetLinked(c.linked);
        EXPECT_TRUE(m_chat.SendButton().isEnabled());
        EXPECT_EQ(m_chat.MessageBox().accessibleDescription().toStdString(),
                  std::string("Enter sends the message to ") + c.described);
        EXPECT_EQ(m_chat.SendButton().accessibleDescription().toStdString(),
                  std::string("Sends the message to ") + c.described);
        m_chat.MessageBox().setText(QStringLiteral("clicked"));
        m_chat.SendButton().click();
        m_chat.MessageBox().setText(QStringLiteral("entered"));
        QTest::keyClick(&m_chat.MessageBox(), Qt::Key_Return);
        EXPECT_EQ(sent, (std::vector<std::string>{"clicked", "entered"}));
    }
}

// The peer's leaving and coming back are grey notices under its address,
// charged to the budget as notices.
TEST_F(MessageMarkTest, PeerLeftAndBackAreNoticesOfItsAddress) {
    struct NoticeCase {
        void (ChatWindow::*show)();
        const char* text;
    };
    const NoticeCase cases[] = {
        {&ChatWindow::ShowPeerLeft, "198.51.100.2 left"},
        {&ChatWindow::ShowPeerBack, "198.51.100.2 is back"},
    };
    std::vector<std::pair<size_t, bool>> charged;
    QObject::connect(&m_chat, &ChatWindow::EntryShown,
                     [&](ChatWindow* window, size_t bytes, bool message) {
                         EXPECT_EQ(window, &m_chat);
                         charged.emplace_back(bytes, message);
                     });
    for (const NoticeCase& c : cases) {
        SCOPED_TRACE(c.text);
        charged.clear();
        (m_chat.*c.show)();
        EXPECT_EQ(Fragments(Document().lastBlock()),
                  (std::vector<Fragment>{{c.text, kGrey, false}}));
        EXPECT_EQ(charged, (std::vector<std::pair<size_t, bool>>{{std::strlen(c.text), false}}));
    }
}

}  // namespace
