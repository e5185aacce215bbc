#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <string>
#include <vector>

#include "chat/ChatWindow.h"
#include "chat/CutNotice.h"
#include "chat/Utf8LimitValidator.h"

// The message box of a chat window holds at most the 4,095 bytes of UTF-8 a
// message can have, whatever way the text comes in, and holds one line.

namespace {

class MessageBoxLimitTest : public testing::Test {
  protected:
    MessageBoxLimitTest() {
        QObject::connect(&m_chat, &ChatWindow::SendRequested,
                         [this](const QString&, const QString& message) {
                             m_sent.push_back(message.toStdString());
                         });
        m_chat.Open(true);
    }

    QLineEdit& Box() { return m_chat.MessageBox(); }
    qsizetype Bytes() { return Box().text().toUtf8().size(); }

    ChatWindow m_chat{QStringLiteral("127.0.0.1"), nullptr};
    std::vector<std::string> m_sent;
};

TEST_F(MessageBoxLimitTest, HoldsAtMost4095BytesAndAFullBoxRefusesAKeystroke) {
    const auto* validator = qobject_cast<const Utf8LimitValidator*>(Box().validator());
    ASSERT_NE(validator, nullptr);
    EXPECT_EQ(validator->Limit(), ChatWindow::kMaxMessageBytes);
    EXPECT_EQ(ChatWindow::kMaxMessageBytes, 4095);

    Box().insert(QString(4095, u'k'));
    EXPECT_EQ(Bytes(), 4095);
    QTest::keyClick(&Box(), Qt::Key_X);
    EXPECT_EQ(Box().text(), QString(4095, u'k')) << "a full box refuses a keystroke";
    m_chat.SendButton().click();
    EXPECT_EQ(m_sent, std::vector<std::string>{std::string(4095, 'k')});

    Box().clear();
    Box().insert(QString(2048, QChar(0xE9)));  // 4,096 bytes of é
    EXPECT_EQ(Box().text(), QString(2047, QChar(0xE9)));
    QTest::keyClick(&Box(), Qt::Key_A);
    EXPECT_EQ(Bytes(), 4095);
    QTest::keyClick(&Box(), Qt::Key_B);
    EXPECT_EQ(Bytes(), 4095);
    EXPECT_TRUE(Box().text().endsWith(QChar(0xE9) + QStringLiteral("a")));

    // Taking text out of a full box always works.
    QTest::keyClick(&Box(), Qt::Key_Backspace);
    EXPECT_EQ(Bytes(), 4094);
}

struct CutCase {
    const char* name;
    const char* before;
    int cursor;
    int selected;  // characters selected from the cursor on, replaced by the insertion
    const char* inserted;
    const char* after;
    int cursorAfter;
};

// The box already holds 4,085 bytes before each case's text, so that 10
// bytes are left: é is 2 bytes, € 3 and the emoji 4 (two UTF-16 units).
TEST_F(MessageBoxLimitTest, CutsInsertedTextAtACharacterBoundary) {
    const CutCase cases[] = {
        {"Ascii", "", 0, 0, "abcdefghijkl", "abcdefghij", 10},
        {"TwoByte", "", 0, 0, "ééééééé", "ééééé", 5},
        {"TwoByteAfterOne", "", 0, 0, "aéééééé", "aéééé", 5},
        {"ThreeByte", "", 0, 0, "€€€€", "€€€", 3},
        {"SurrogatePairFits", "", 0, 0, "ab😀😀", "ab😀😀", 6},
        {"SurrogatePairCut", "", 0, 0, "abc😀😀", "abc😀", 5},
        {"InTheMiddle", "abcdef", 3, 0, "XYZWV", "abcXYZWdef", 7},
        {"IntoAFullBox", "abcdefghij", 4, 0, "X", "abcdefghij", 4},
        {"ReplacingASelection", "abcdefghij", 2, 3, "€€", "ab€fghij", 3},
    };
    const QString filled(4085, u'.');
    for (const CutCase& c : cases) {
        Box().setText(filled + QString::fromUtf8(c.before));
        Box().setCursorPosition(int(filled.size()) + c.cursor);
        if (c.selected > 0) Box().setSelection(int(filled.size()) + c.cursor, c.selected);
        Box().insert(QString::fromUtf8(c.inserted));
        EXPECT_EQ(Box().text(), filled + QString::fromUtf8(c.after)) << c.name;
        EXPECT_EQ(Box().cursorPosition(), int(filled.size()) + c.cursorAfter) << c.name;
    }
}

// A one-line box shows a pasted line break as a space, and what it shows is
// what is sent.
TEST_F(MessageBoxLimitTest, PastedLineBreaksBecomeOneSpaceEach) {
    struct PasteCase {
        const char* name;
        const char* pasted;
        const char* shown;
    };
    const PasteCase cases[] = {
        {"LineFeed", "paragraph\nsecond line", "paragraph second line"},
        {"CarriageReturnLineFeed", "one\r\ntwo\r\n", "one two "},
        {"CarriageReturn", "one\rtwo", "one two"},
        {"TwoBreaks", "one\n\ntwo", "one  two"},
        {"UnicodeSeparators", "a\u2028b\u2029c\u0085d", "a b c d"},
        {"NonAscii", "h\xC3\xA9llo\nw\xC3\xB6rld", "h\xC3\xA9llo w\xC3\xB6rld"},
    };
    for (const PasteCase& c : cases) {
        Box().clear();
        m_sent.clear();
        QGuiApplication::clipboard()->setText(QString::fromUtf8(c.pasted));
        Box().paste();
        EXPECT_EQ(Box().text(), QString::fromUtf8(c.shown)) << c.name;
        EXPECT_EQ(Box().cursorPosition(), Box().text().size()) << c.name;
        m_chat.SendButton().click();
        EXPECT_EQ(m_sent, std::vector<std::string>{c.shown}) << c.name;
    }
}

// A paste that would pass the limit fills the box, its line breaks counted
// as the spaces they become.
TEST_F(MessageBoxLimitTest, LongPasteFillsTheBox) {
    QGuiApplication::clipboard()->setText(QString(3000, u'a') + QStringLiteral("\r\n") +
                                          QString(3000, u'b'));
    Box().paste();
    EXPECT_EQ(Box().text(), QString(3000, u'a') + u' ' + QString(1094, u'b'));
    EXPECT_EQ(Box().cursorPosition(), 4095);
}

TEST_F(MessageBoxLimitTest, TextSetByTheProgramIsHeldToTheLimitToo) {
    Box().setText(QString(4095, u'0') + QStringLiteral("AB"));
    EXPECT_EQ(Box().text(), QString(4095, u'0'));
    Box().setText(QStringLiteral("one\ntwo"));
    EXPECT_EQ(Box().text(), QStringLiteral("one two"));
}

// Beside the box a line says when what came in did not all fit: after a
// paste the box cut and after a keystroke a full box refused, not after what
// fitted; it goes once the box has room for any character again, and when
// the sent message empties the box.
TEST_F(MessageBoxLimitTest, ACutIsSaidBesideTheBoxUntilThereIsRoomAgain) {
    const CutNotice* notice = m_chat.findChild<CutNotice*>();
    ASSERT_NE(notice, nullptr);
    const QString said =
        QStringLiteral("A message holds at most 4095 bytes: what did not fit was left out.");
    EXPECT_EQ(notice->text(), said);

    QGuiApplication::clipboard()->setText(QString(4095, u'a'));
    Box().paste();
    EXPECT_FALSE(notice->isVisible()) << "what fitted was not cut";
    Box().clear();

    QGuiApplication::clipboard()->setText(QString(5400, u'a'));
    Box().paste();
    EXPECT_TRUE(notice->isVisible());
    QTest::keyClick(&Box(), Qt::Key_Backspace);
    EXPECT_TRUE(notice->isVisible()) << "the box has no room for every character yet";
    for (int i = 0; i < 3; ++i) QTest::keyClick(&Box(), Qt::Key_Backspace);
    EXPECT_FALSE(notice->isVisible());

    QTest::keyClicks(&Box(), QStringLiteral("bcdef"));
    EXPECT_TRUE(notice->isVisible()) << "a full box refused a keystroke";
    m_chat.SendButton().click();
    ASSERT_EQ(m_sent.size(), 1u);
    m_chat.ShowSent(Box().text(), QStringLiteral("me"));
    EXPECT_FALSE(notice->isVisible());
}

}  // namespace
