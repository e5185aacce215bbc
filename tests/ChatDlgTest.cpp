#include <gtest/gtest.h>

#include <QImage>
#include <QRect>
#include <QTest>
#include <QWidget>
#include <algorithm>
#include <memory>
#include <ostream>
#include <string>
#include <utility>

#include "chat/ChatDlg.h"
#include "net/ClientSocket.h"
#include "platform/Button.h"
#include "platform/Edit.h"
#include "res/Resource.h"
#include "tests/support/EventLoop.h"
#include "tests/support/Instances.h"
#include "tests/support/RawPeer.h"
#include "ui/KestrovaDlg.h"

namespace {

// A chat window linked to a real connection whose far end is a plain socket
// the test reads from.
class ChatDlgTest : public testing::Test {
  protected:
    void SetUp() override {
        m_connection = m_peer.Connection();
        m_contacts.OpenChat(m_connection);
        m_chat = m_connection->m_pChatDlg;
        ASSERT_NE(m_chat, nullptr);
    }

    CString MessageBoxText() {
        CString text;
        m_chat->GetDlgItem(IDC_MESSAGE)->GetWindowText(text);
        return text;
    }
    QRect Geometry(int id) { return m_chat->GetDlgItem(id)->GetSafeHwnd()->geometry(); }

    Recorder m_recorder;
    CKestrovaDlg m_contacts;
    RawPeer m_peer{m_contacts};
    CClientSocket* m_connection = nullptr;
    CChatDlg* m_chat = nullptr;
};

TEST_F(ChatDlgTest, OpensTitledWithThePeerAddressAndShown) {
    CString title;
    m_chat->GetWindowText(title);
    EXPECT_EQ(title, "127.0.0.1");
    EXPECT_TRUE(m_chat->IsWindowVisible());
    EXPECT_EQ(m_chat->m_pSocket, m_connection);
}

TEST_F(ChatDlgTest, EmptyBoxSendsOneNulAndAppendsAnEntryWithEmptyText) {
    Instance::TypeAndSend(*m_chat, "");
    EXPECT_EQ(m_peer.Read(1), std::string(1, '\0'));
    EXPECT_NE(Instance::TranscriptText(*m_chat).find(" says:"), CString::npos);
    EXPECT_EQ(MessageBoxText(), "");
}

TEST_F(ChatDlgTest, FullBoxGoesOutAs4096BytesAndTakesNoMore) {
    const CString full(CChatDlg::kMaxMessageChars, 'k');
    Instance::TypeAndSend(*m_chat, full + "overflow");
    EXPECT_EQ(m_peer.Read(4096), full + '\0');
}

TEST_F(ChatDlgTest, BoxIsClearedAfterTheOwnEntryHasBeenAppended) {
    Instance::TypeAndSend(*m_chat, "first words");
    EXPECT_EQ(m_peer.Read(12), CString("first words") + '\0');
    EXPECT_NE(Instance::TranscriptText(*m_chat).find("first words"), CString::npos);
    EXPECT_NE(Instance::TranscriptText(*m_chat).find(AfxGetHostName() + " says:"), CString::npos);
    EXPECT_EQ(MessageBoxText(), "");
}

// Every control lies inside the client area with 7 pixels on the left, top
// and right; Send keeps the width its font gives it at the right margin, and
// the message box takes the rest of the bottom row, 8 pixels above the
// bottom edge. From the smallest size the window takes to a large one.
TEST_F(ChatDlgTest, LaysOutEveryControlInsideTheWindow) {
    const QSize minimum = m_chat->GetSafeHwnd()->minimumSize();
    const int sendWidth = Geometry(IDC_SEND).width();
    for (const QSize size : {minimum, QSize(500, 220), QSize(1600, 1000)}) {
        m_chat->OnSize(SIZE_RESTORED, size.width(), size.height());
        const QRect client(QPoint(7, 7), size - QSize(14, 15));
        const QRect transcript = Geometry(IDC_TRANSCRIPT);
        const QRect message = Geometry(IDC_MESSAGE);
        const QRect send = Geometry(IDC_SEND);
        EXPECT_TRUE(client.contains(transcript)) << size.width() << "x" << size.height();
        EXPECT_TRUE(client.contains(message)) << size.width() << "x" << size.height();
        EXPECT_TRUE(client.contains(send)) << size.width() << "x" << size.height();
        EXPECT_EQ(send.width(), sendWidth);
        EXPECT_EQ(send.right(), size.width() - 8);
        EXPECT_EQ(send.bottom(), size.height() - 9);
        EXPECT_EQ(message.top(), send.top());
        EXPECT_EQ(message.right() + 9, send.left());
        EXPECT_GT(message.width(), 0);
        EXPECT_GT(transcript.height(), 0);
        EXPECT_LT(transcript.bottom(), message.top());
    }
}

// Types each character as a key that carries it, as a keyboard of that
// script does.
void TypeText(QWidget* box, const QString& text) {
    for (const QChar character : text) {
        QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, character, Qt::NoModifier);
    }
}

// The columns of the box's picture that hold text.
std::pair<int, int> InkColumns(QWidget* box) {
    const QImage image = box->grab().toImage();
    int left = image.width(), right = -1;
    for (int y = 4; y < image.height() - 4; ++y) {
        for (int x = 4; x < image.width() - 4; ++x) {
            if (qGray(image.pixel(x, y)) >= 128) continue;
            left = std::min(left, x);
            right = std::max(right, x);
        }
    }
    return {left, right};
}

// While the user types, the box reads in the direction of its text's first
// strong character: Latin from the left, Arabic and Hebrew (also quoting a
// Latin word) from the right, with the end of the text, where the cursor
// stands, on the left.
TEST_F(ChatDlgTest, MessageBoxReadsInTheDirectionOfItsText) {
    struct DirectionCase {
        const char* text;
        bool rightToLeft;
    };
    const DirectionCase cases[] = {
        {"where are you?", false},
        {"\xd8\xa3\xd9\x8a\xd9\x86 \xd8\xa3\xd9\x86\xd8\xaa\xd8\x9f", true},
        {"\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d Kestrova?", true},
    };
    QWidget* box = m_chat->GetDlgItem(IDC_MESSAGE)->GetSafeHwnd();
    for (const DirectionCase& c : cases) {
        m_chat->GetDlgItem(IDC_MESSAGE)->SetWindowText("");
        TypeText(box, QString::fromUtf8(c.text));
        EXPECT_EQ(MessageBoxText(), c.text);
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

TEST_F(ChatDlgTest, MinimisingMovesNothing) {
    m_chat->OnSize(SIZE_RESTORED, 500, 220);
    const QRect transcript = Geometry(IDC_TRANSCRIPT);
    const QRect send = Geometry(IDC_SEND);
    m_chat->OnSize(SIZE_MINIMIZED, 0, 0);
    EXPECT_EQ(Geometry(IDC_TRANSCRIPT), transcript);
    EXPECT_EQ(Geometry(IDC_SEND), send);
}

enum class CloseBy { EscapeKey, CloseBox };

void PrintTo(CloseBy way, std::ostream* out) {
    *out << (way == CloseBy::EscapeKey ? "EscapeKey" : "CloseBox");
}

class ChatDlgCloseTest : public ChatDlgTest, public testing::WithParamInterface<CloseBy> {};

TEST_P(ChatDlgCloseTest, UnlinksAndRemovesTheWindowAndLeavesTheConnectionListed) {
    QWidget* window = m_chat->GetSafeHwnd();
    if (GetParam() == CloseBy::EscapeKey) {
        QTest::keyClick(window, Qt::Key_Escape);
    } else {
        window->close();
    }
    ASSERT_TRUE(RunEventsUntil([&] { return m_contacts.Chats().Chats().empty(); }));
    EXPECT_EQ(m_connection->m_pChatDlg, nullptr);
    EXPECT_EQ(m_contacts.Contacts().Clients().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Ways, ChatDlgCloseTest,
                         testing::Values(CloseBy::EscapeKey, CloseBy::CloseBox),
                         testing::PrintToStringParamName());

TEST_F(ChatDlgTest, SendWithoutAConnectionDoesNothing) {
    m_peer.Close();
    ASSERT_TRUE(RunEventsUntil([&] { return m_contacts.Contacts().Clients().empty(); }));
    EXPECT_EQ(m_chat->m_pSocket, nullptr);
    EXPECT_FALSE(m_chat->GetDlgItem(IDC_SEND)->IsWindowEnabled());
    m_chat->OnBnClickedSend();
    EXPECT_EQ(Instance::TranscriptText(*m_chat).find(" says:"), CString::npos);
}

}  // namespace
