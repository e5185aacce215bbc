/*
 * Drives the transcript control through its Windows-style calls and compares the outcome with the
 * Qt document underneath. Tests append RTF or plain text at the end, then look at blocks, formats,
 * line counts, scrolling and text direction. The view is deliberately narrow so that long
 * paragraphs wrap, which makes lines and paragraphs differ in number. Line counts are checked
 * against a separate count taken from Qt's own layout.
 */
#include <gtest/gtest.h>

#include <QAbstractTextDocumentLayout>
#include <QColor>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>
#include <QWidget>
#include <string>
#include <vector>

#include "platform/RichEditCtrl.h"
#include "platform/backend/WndInternals.h"

namespace {

// Colour 0 is red and colour 1 is blue. The outer group is left open here and the entries do not
// close it, so the reader has to end it with the insertion.
const std::string kPrologue = R"({\rtf\ansi\deff{\fonttbl{\f0\fromanTimes New Roman;}})"
                              R"({\colortbl\red255\green0\blue0;\red0\green0\blue255;})";

// A transcript view in a shown window, as a chat window holds it.
class RichEditCtrlTest : public testing::Test {
  protected:
    void SetUp() override {
        m_window.resize(600, 400);
        WndInternals::CreateView(m_transcript, &m_window, 1002);
        SetViewSize(300, 100);
        m_window.show();
    }

    void SetViewSize(int width, int height) {
        m_transcript.GetSafeHwnd()->setGeometry(0, 0, width, height);
    }
    void Append(const std::string& text) {
        // Setting -1, -1 leaves nothing selected, so ReplaceSel adds to the text instead of
        // overwriting it. The tests rely on successive calls piling up in order.
        m_transcript.SetSel(-1, -1);
        m_transcript.ReplaceSel(text, FALSE);
    }
    QTextEdit& View() { return *qobject_cast<QTextEdit*>(m_transcript.GetSafeHwnd()); }
    QTextDocument& Document() { return *View().document(); }

    // The lines as the toolkit has laid them out now, counted afresh.
    int LaidOutLines() {
        // Qt lays out long documents lazily. Asking for the rectangle of the last block forces the
        // layout through to the end; without it, the counts below could be incomplete.
        Document().documentLayout()->blockBoundingRect(Document().lastBlock());
        int lines = 0;
        for (QTextBlock block = Document().begin(); block.isValid(); block = block.next()) {
            lines += block.layout()->lineCount();
        }
        return lines;
    }

    QWidget m_window;
    CRichEditCtrl m_transcript;
};

struct BlockLook {
    std::string text;
    bool bold;
    QColor colour;
};

TEST_F(RichEditCtrlTest, EntriesShowBoldColouredHeadersAndTextParagraphs) {
    Append(kPrologue + R"(\par{\f0\cf1\b alpha says:}\par{\f0\cf1 hi \{there\}})");
    Append(kPrologue + R"(\par{\f0\cf0\b 192.168.1.20 says:}\par{\f0\cf0 caf)"
                       "\xC3\xA9}");
    // Each entry starts with a paragraph break, so the first one leaves an empty block at the top:
    // 1 + 2 + 2 = 5 blocks. Bold ends with the header's group, while the colour is selected again
    // for the text.
    const std::vector<BlockLook> expected = {
        {"", false, QColor()},
        {"alpha says:", true, QColor(0, 0, 255)},
        {"hi {there}", false, QColor(0, 0, 255)},
        {"192.168.1.20 says:", true, QColor(255, 0, 0)},
        {"caf\xC3\xA9", false, QColor(255, 0, 0)},
    };
    ASSERT_EQ(Document().blockCount(), static_cast<int>(expected.size()));
    for (size_t i = 0; i < expected.size(); ++i) {
        const QTextBlock block = Document().findBlockByNumber(static_cast<int>(i));
        EXPECT_EQ(block.text().toStdString(), expected[i].text) << "block " << i;
        // The empty block has no text whose format could be compared.
        if (expected[i].text.empty()) continue;
        for (const QTextLayout::FormatRange& range : block.textFormats()) {
            EXPECT_EQ(range.format.fontWeight() >= QFont::Bold, expected[i].bold) << "block " << i;
            EXPECT_EQ(range.format.foreground().color(), expected[i].colour) << "block " << i;
        }
    }
}

TEST_F(RichEditCtrlTest, InsertionsEndTheirOpenGroupsAndPlainTextStaysAsItIs) {
    // The bold group is never closed, yet it must not affect later insertions. The second text
    // does not begin as RTF, so its braces and control word are shown literally.
    Append(R"({\rtf{\b bold)");
    Append(R"(plain {\b not read})");
    Append(R"({\rtf after)");
    EXPECT_EQ(m_transcript.GetPlainText(), R"(boldplain {\b not read}after)");
    const QTextBlock block = Document().firstBlock();
    for (const QTextLayout::FormatRange& range : block.textFormats()) {
        const bool bold = range.format.fontWeight() >= QFont::Bold;
        // Only the range that starts at 0, the word "bold", may be bold; everything after it has
        // to be normal weight.
        EXPECT_EQ(bold, range.start == 0) << "range at " << range.start;
    }
}

TEST_F(RichEditCtrlTest, LineCountCountsWrappedLinesAndFollowsTheWidth) {
    std::string words;
    // The words come to 10 * 6 + 50 * 7 = 410 characters, far more than a view 300 pixels wide can
    // hold in one line.
    for (int i = 0; i < 60; ++i) words += "word" + std::to_string(i) + " ";
    for (int i = 0; i < 5; ++i) {
        Append(kPrologue + R"(\par{\f0\cf0\b peer says:}\par{\f0\cf0 )" + words + "}");
        // Checked after every entry, so a count that is kept up to date wrongly shows at the first
        // entry that upsets it.
        EXPECT_EQ(m_transcript.GetLineCount(), LaidOutLines()) << "after entry " << i;
    }
    Append(words);  // Plain text that lengthens the last paragraph.
    EXPECT_EQ(m_transcript.GetLineCount(), LaidOutLines());
    const int narrow = m_transcript.GetLineCount();
    // More lines than blocks proves that wrapping took place; without it the comparisons would say
    // little.
    EXPECT_GT(narrow, Document().blockCount());

    // At this width every paragraph fits on one line, so lines equal blocks. Returning to 300 must
    // bring back the earlier count.
    SetViewSize(20000, 100);
    EXPECT_EQ(m_transcript.GetLineCount(), Document().blockCount());
    SetViewSize(300, 100);
    EXPECT_EQ(m_transcript.GetLineCount(), narrow);

    Append(kPrologue + R"(\par{\f0\cf1\b own says:}\par{\f0\cf1 )" + words + "}");
    EXPECT_EQ(m_transcript.GetLineCount(), LaidOutLines());
}

// A window resized while hidden lays its text out anew when it is shown.
TEST_F(RichEditCtrlTest, LinesAppendedWhileHiddenAreCountedWhenShown) {
    std::string words;
    for (int i = 0; i < 40; ++i) words += "word" + std::to_string(i) + " ";
    m_window.hide();
    // The width changes and the entries arrive while the window is hidden. The count is then read
    // straight after show, with no event loop run in between.
    SetViewSize(150, 100);
    for (int i = 0; i < 3; ++i)
        Append(kPrologue + R"(\par{\f0\cf0\b peer says:}\par{\f0\cf0 )" + words + "}");
    m_window.show();
    EXPECT_EQ(m_transcript.GetLineCount(), LaidOutLines());
    EXPECT_GT(m_transcript.GetLineCount(), Document().blockCount());
}

TEST_F(RichEditCtrlTest, LineScrollMovesTheFirstVisibleLineWithinTheText) {
    std::string lines;
    for (int i = 0; i < 40; ++i) lines += "line " + std::to_string(i) + "\n";
    Append(lines);
    // The 40 line breaks leave an empty last line, hence 41.
    ASSERT_EQ(m_transcript.GetLineCount(), 41);
    EXPECT_EQ(m_transcript.GetFirstVisibleLine(), 0);

    struct Step {
        int scroll;
        int first;
    };
    // Scrolls are relative and add up: 0 + 5 = 5, 5 - 2 = 3, 3 + 0 = 3. Then 3 - 100 stops at 0,
    // and 0 + 20 = 20.
    const std::vector<Step> steps = {{5, 5}, {-2, 3}, {0, 3}, {-100, 0}, {20, 20}};
    for (const Step& step : steps) {
        m_transcript.LineScroll(step.scroll);
        EXPECT_EQ(m_transcript.GetFirstVisibleLine(), step.first) << "scroll " << step.scroll;
    }

    // Scrolling past the end stops at the scroll bar's maximum, so the first visible line stays
    // short of the last line.
    m_transcript.LineScroll(1000);
    EXPECT_EQ(View().verticalScrollBar()->value(), View().verticalScrollBar()->maximum());
    EXPECT_GT(m_transcript.GetFirstVisibleLine(), 20);
}

TEST_F(RichEditCtrlTest, FormattingRectangleIsTheVisibleAreaLessTheMargins) {
    CRect rect;
    m_transcript.GetRect(rect);
    // The viewport excludes the frame and scroll bars. The document margin lies on both sides, so
    // it is taken off twice in each direction.
    const QRect area = View().viewport()->geometry();
    const int margin = static_cast<int>(Document().documentMargin());
    EXPECT_EQ(rect.Height(), area.height() - 2 * margin);
    EXPECT_EQ(rect.Width(), area.width() - 2 * margin);
    EXPECT_LE(QFontMetrics(View().font()).lineSpacing(), 14);
}

// Each message paragraph takes its direction from its first strong character:
// Latin reads left to right, Arabic and Hebrew right to left, and a Hebrew
// message that quotes a Latin word stays right to left.
TEST_F(RichEditCtrlTest, ParagraphsTakeTheirDirectionFromTheirText) {
    struct DirectionCase {
        const char* text;
        Qt::LayoutDirection direction;
    };
    // The last two texts are UTF-8 bytes, Arabic and then Hebrew followed by a Latin word.
    const DirectionCase cases[] = {
        {"where are you?", Qt::LeftToRight},
        {"\xd8\xa3\xd9\x8a\xd9\x86 \xd8\xa3\xd9\x86\xd8\xaa\xd8\x9f", Qt::RightToLeft},
        {"\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d Kestrova?", Qt::RightToLeft},
    };
    for (const DirectionCase& c : cases) {
        Append(kPrologue + R"(\par{\f0\cf0\b 10.0.0.5 says:}\par{\f0\cf0 )" + c.text + "}");
        // The block before this one is a header with Latin letters, so a message that took its
        // direction from its neighbour would fail in the right-to-left cases.
        const QTextBlock last = Document().lastBlock();
        EXPECT_EQ(last.text(), QString::fromUtf8(c.text));
        EXPECT_EQ(last.textDirection(), c.direction) << c.text;
    }
}

}  // namespace
