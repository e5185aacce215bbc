#include <gtest/gtest.h>

#include <QAbstractTextDocumentLayout>
#include <QClipboard>
#include <QColor>
#include <QGuiApplication>
#include <QMimeData>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <string>
#include <vector>

#include "chat/Transcript.h"
#include "tests/support/EventLoop.h"
#include "tests/support/ShownEntries.h"

// The transcript view on its own, shown as a chat window shows it: what its
// paragraphs look like and what part of them is in view.

namespace {

const QColor kRed(255, 0, 0);
const QColor kBlue(0, 0, 255);
const QColor kGrey(128, 128, 128);

// One paragraph as it shows: its text, and for every fragment of it whether
// it is bold and its colour (invalid where the format sets none).
struct Look {
    std::string text;
    bool bold = false;
    QColor colour;
};

class TranscriptTest : public testing::Test {
  protected:
    TranscriptTest() {
        m_transcript.resize(300, 100);
        m_transcript.show();
    }

    QTextDocument& Document() { return *m_transcript.document(); }

    // Whether the toolkit has laid the whole text out at the view's width,
    // and the scroll range takes all of it in.
    bool WhollyLaidOut() {
        return m_transcript.verticalScrollBar()->maximum() ==
               Document().size().toSize().height() - m_transcript.viewport()->height();
    }

    // Every fragment of every paragraph in the look given for it.
    void ExpectLooks(const std::vector<Look>& expected) {
        ASSERT_EQ(Document().blockCount(), static_cast<int>(expected.size()));
        for (size_t i = 0; i < expected.size(); ++i) {
            const QTextBlock block = Document().findBlockByNumber(static_cast<int>(i));
            EXPECT_EQ(block.text().toStdString(), expected[i].text) << "paragraph " << i;
            EXPECT_EQ(block.textFormats().isEmpty(), expected[i].text.empty()) << "paragraph " << i;
            for (const QTextLayout::FormatRange& range : block.textFormats()) {
                EXPECT_EQ(range.format.fontWeight() > QFont::Normal, expected[i].bold)
                    << "paragraph " << i;
                const QColor colour = range.format.foreground().style() == Qt::NoBrush
                                          ? QColor()
                                          : range.format.foreground().color();
                EXPECT_EQ(colour, expected[i].colour) << "paragraph " << i;
            }
        }
    }

    Transcript m_transcript;
};

// Each entry is a bold line "<sender> says:" and a paragraph of text, both in
// the colour of the sender's side, after the empty line the transcript starts
// with; a notice is one grey paragraph. Names and texts that look like
// formatting show as written.
TEST_F(TranscriptTest, EntriesShowBoldColouredHeadersAndTextParagraphs) {
    ExpectLooks({{"", false, QColor()}});
    m_transcript.AddEntry(QStringLiteral("alpha"), Transcript::Side::Own, "hi {there}");
    m_transcript.AddEntry(QStringLiteral("192.168.1.20"), Transcript::Side::Peer,
                          "caf\xC3\xA9\r\n");
    m_transcript.AddNotice(QStringLiteral("Not sent: the peer is not reading."));
    m_transcript.AddEntry(QStringLiteral(R"(a{b}\c <b>)"), Transcript::Side::Own, "");
    ExpectLooks({
        {"", false, QColor()},
        {"alpha says:", true, kBlue},
        {"hi {there}", false, kBlue},
        {"192.168.1.20 says:", true, kRed},
        {"caf\xC3\xA9\xE2\x80\xA8", false, kRed},
        {"Not sent: the peer is not reading.", false, kGrey},
        {R"(a{b}\c <b> says:)", true, kBlue},
        {"", false, QColor()},
    });
}

// Each paragraph takes its direction from its first strong character: Latin
// reads left to right, Arabic and Hebrew right to left and stand at the
// right, and a Hebrew message that quotes a Latin word stays right to left.
TEST_F(TranscriptTest, ParagraphsTakeTheirDirectionFromTheirText) {
    struct DirectionCase {
        const char* text;
        Qt::LayoutDirection direction;
    };
    const DirectionCase cases[] = {
        {"where are you?", Qt::LeftToRight},
        {"\xd8\xa3\xd9\x8a\xd9\x86 \xd8\xa3\xd9\x86\xd8\xaa\xd8\x9f", Qt::RightToLeft},
        {"\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d Kestrova?", Qt::RightToLeft},
        {"Kestrova \xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d?", Qt::LeftToRight},
    };
    for (const DirectionCase& c : cases) {
        m_transcript.AddEntry(QStringLiteral("10.0.0.5"), Transcript::Side::Peer, c.text);
        const QTextBlock header = Document().lastBlock().previous();
        const QTextBlock last = Document().lastBlock();
        EXPECT_EQ(last.text(), QString::fromUtf8(c.text));
        EXPECT_EQ(header.textDirection(), Qt::LeftToRight) << c.text;
        EXPECT_EQ(last.textDirection(), c.direction) << c.text;

        // Where the text stands in the view: a short line at the side it
        // starts from.
        const QRectF block = Document().documentLayout()->blockBoundingRect(last);
        ASSERT_GT(last.layout()->lineCount(), 0) << c.text;
        const QRectF line = last.layout()->lineAt(0).naturalTextRect();
        const qreal middle = block.width() / 2;
        if (c.direction == Qt::RightToLeft) {
            EXPECT_GT(line.left(), middle) << c.text;
        } else {
            EXPECT_LT(line.right(), middle) << c.text;
        }
    }
}

std::string Words(int count) {
    std::string words;
    for (int i = 0; i < count; ++i) words += "word" + std::to_string(i) + " ";
    return words;
}

// Every entry put in view leaves the last line in view, whatever the user
// had scrolled to, whether its text is one line or wraps over many.
TEST_F(TranscriptTest, ScrollToEndPutsTheLastEntryInViewWhereverTheUserHadScrolled) {
    for (int i = 0; i < 40; ++i) {
        if (i == 20 || i == 30) m_transcript.verticalScrollBar()->setValue(0);
        const std::string text = i % 3 == 0 ? Words(60) : "message " + std::to_string(i);
        m_transcript.AddEntry(QStringLiteral("alpha"), Transcript::Side::Own, text);
        m_transcript.ScrollToEnd();
        EXPECT_TRUE(LastLineInView(m_transcript)) << "after entry " << i;
    }
    EXPECT_GT(m_transcript.verticalScrollBar()->value(), 0);
}

// Many entries at once, then another width: the next entry is in view at
// that width, narrower (where the text wraps onto more lines) or wider.
TEST_F(TranscriptTest, LastEntryIsInViewAfterManyEntriesAndAResize) {
    for (int i = 0; i < 2000; ++i) {
        m_transcript.AddEntry(QStringLiteral("192.168.1.20"), Transcript::Side::Peer,
                              i % 10 == 0 ? Words(40) : "message " + std::to_string(i));
    }
    m_transcript.ScrollToEnd();
    EXPECT_TRUE(LastLineInView(m_transcript));
    for (const QSize size : {QSize(150, 80), QSize(700, 300), QSize(300, 100)}) {
        m_transcript.resize(size);
        ASSERT_TRUE(RunEventsUntil([&] { return m_transcript.size() == size; }));
        m_transcript.AddEntry(QStringLiteral("alpha"), Transcript::Side::Own, Words(40));
        m_transcript.ScrollToEnd();
        EXPECT_TRUE(LastLineInView(m_transcript)) << size.width() << "x" << size.height();
    }
}

// A view at its end stays at its end when its size changes, narrower (where
// the text wraps onto more lines), wider, or taller as when maximised, while
// the toolkit lays the long text out again; a view the user has scrolled up
// stays where it was.
TEST_F(TranscriptTest, ViewAtItsEndStaysAtItsEndThroughResizes) {
    for (int i = 0; i < 2000; ++i) {
        m_transcript.AddEntry(QStringLiteral("192.168.1.20"), Transcript::Side::Peer,
                              i % 10 == 0 ? Words(40) : "message " + std::to_string(i));
    }
    m_transcript.ScrollToEnd();
    QScrollBar& scrollBar = *m_transcript.verticalScrollBar();
    const QSize sizes[] = {QSize(150, 80), QSize(700, 300), QSize(400, 700), QSize(300, 100)};
    for (const bool scrolledUp : {false, true}) {
        for (const QSize size : sizes) {
            SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height()
                                            << (scrolledUp ? " scrolled up" : " at the end"));
            if (scrolledUp) scrollBar.setValue(scrollBar.maximum() / 3);
            const int before = scrollBar.value();
            m_transcript.resize(size);
            ASSERT_TRUE(RunEventsUntil([&] { return m_transcript.size() == size; }));
            ASSERT_TRUE(RunEventsUntil([&] { return WhollyLaidOut(); }));
            if (scrolledUp) {
                EXPECT_EQ(scrollBar.value(), before);
                EXPECT_FALSE(LastLineInView(m_transcript));
            } else {
                EXPECT_EQ(scrollBar.value(), scrollBar.maximum());
                EXPECT_TRUE(LastLineInView(m_transcript));
            }
        }
    }
}

// The oldest paragraphs after the empty first line go, and the first line
// then says what went; a later removal says it anew. The rest stays as it was.
TEST_F(TranscriptTest, ReplaceLeadingParagraphsPutsTheFirstLineBeforeWhatIsLeft) {
    for (int i = 0; i < 4; ++i) {
        m_transcript.AddEntry(QStringLiteral("alpha"), Transcript::Side::Own,
                              "message " + std::to_string(i));
    }
    m_transcript.ReplaceLeadingParagraphs(0, QStringLiteral("nothing went"));
    EXPECT_EQ(Document().firstBlock().text(), QString());
    m_transcript.ReplaceLeadingParagraphs(4, QStringLiteral("2 gone"));
    ExpectLooks({
        {"2 gone", false, QColor()},
        {"alpha says:", true, kBlue},
        {"message 2", false, kBlue},
        {"alpha says:", true, kBlue},
        {"message 3", false, kBlue},
    });
    m_transcript.ReplaceLeadingParagraphs(2, QStringLiteral("3 gone"));
    ExpectLooks({
        {"3 gone", false, QColor()},
        {"alpha says:", true, kBlue},
        {"message 3", false, kBlue},
    });
    m_transcript.ReplaceLeadingParagraphs(10, QStringLiteral("more than there is"));
    EXPECT_EQ(Document().blockCount(), 3);
    EXPECT_EQ(Document().firstBlock().text(), QStringLiteral("3 gone"));
}

// A copy is the selected text alone, each paragraph and line break a line
// break: no fragment of the document and no HTML, which for a transcript a
// flood filled would cost more than the transcript.
TEST_F(TranscriptTest, CopyTakesThePlainTextOfTheSelectionOnly) {
    m_transcript.AddEntry(QStringLiteral("alpha"), Transcript::Side::Peer, "one\ntwo");
    m_transcript.AddEntry(QStringLiteral("beta"), Transcript::Side::Own, "<b>three</b>");
    m_transcript.selectAll();
    m_transcript.copy();
    const QMimeData* copied = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->formats(), QStringList{QStringLiteral("text/plain")});
    EXPECT_EQ(copied->text(), QStringLiteral("\nalpha says:\none\ntwo\nbeta says:\n<b>three</b>"));
}

}  // namespace
