/*
 * Checks how a chat message becomes an entry at the end of the transcript. ComposeEntry is
 * compared byte for byte with literal rich text, and those results then serve as the expected
 * insertions when AppendEntry, ShowIncoming and ShowOutgoing run. A recording fake stands in for
 * the control, so the order of calls and the scroll arithmetic can be tested without a window. The
 * last test repeats the work on a real text view, where the layout decides whether the newest line
 * is visible.
 */
#include <gtest/gtest.h>
#include <sched.h>
#include <unistd.h>

#include <QAbstractTextDocumentLayout>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QWidget>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "chat/TranscriptEntry.h"
#include "platform/backend/WndInternals.h"

namespace {

// The colour table has no empty first slot, so \cf0 selects red and \cf1 blue. Reordering the two
// entries would swap the colours of peer and own messages.
const std::string kPrologue = R"({\rtf\ansi\deff{\fonttbl{\f0\fromanTimes New Roman;}})"
                              R"({\colortbl\red255\green0\blue0;\red0\green0\blue255;})";

// The colour is an index into the prologue's colour table: 0 for a peer, 1 for the own side.
struct ComposeCase {
    const char* what;
    CString name;
    int colour;
    CString text;
    std::string expected;
};

TEST(TranscriptEntryTest, ComposeEntryGivesTheExactBytes) {
    const std::vector<ComposeCase> cases = {
        {"own entry", "alpha", 1, "hi",
         kPrologue + R"(\par{\f0\cf1\b alpha says:}\par{\f0\cf1 hi})"},
        {"peer entry with an empty text", "192.168.1.20", 0, "",
         kPrologue + R"(\par{\f0\cf0\b 192.168.1.20 says:}\par{\f0\cf0 })"},
        {"escaped text", "alpha", 1, R"(a{b}\c)",
         kPrologue + R"(\par{\f0\cf1\b alpha says:}\par{\f0\cf1 a\{b\}\\c})"},
        {"escaped sender name", R"(a{b}\c)", 0, "hi",
         kPrologue + R"(\par{\f0\cf0\b a\{b\}\\c says:}\par{\f0\cf0 hi})"},
        {"bytes of 128 and above and line breaks pass", "alpha", 0, "caf\xC3\xA9\r\n\xFF\x80",
         kPrologue + "\\par{\\f0\\cf0\\b alpha says:}\\par{\\f0\\cf0 caf\xC3\xA9\r\n\xFF\x80}"},
    };
    for (const ComposeCase& c : cases) {
        EXPECT_EQ(ComposeEntry(c.name, c.colour, c.text), c.expected) << c.what;
    }
    // The prologue takes 106 bytes, the header paragraph 27 and the text paragraph 16, which makes
    // 149. The peer entry's name is 7 bytes longer and its text 2 shorter, hence 154.
    EXPECT_EQ(ComposeEntry("alpha", 1, "hi").size(), 149u);
    EXPECT_EQ(ComposeEntry("192.168.1.20", 0, "").size(), 154u);
    // Three of the six characters, the two braces and the backslash, gain a backslash each, so the
    // text grows the entry by 9 bytes instead of 6.
    EXPECT_EQ(ComposeEntry("alpha", 1, R"(a{b}\c)").size() - ComposeEntry("alpha", 1, "").size(),
              9u);
}

// Stands in for the transcript: records every call AppendEntry makes and
// answers the geometry queries with the values a case gives.
class FakeTranscript : public CRichEditCtrl {
  public:
    FakeTranscript(int top, int bottom, int lineCount, int firstVisible)
        : m_rect{0, top, 200, bottom}, m_nLineCount(lineCount), m_nFirstVisible(firstVisible) {}

    void SetSel(long start, long end) override {
        Record("SetSel " + std::to_string(start) + " " + std::to_string(end));
    }
    void ReplaceSel(const CString& text, BOOL canUndo) override {
        Record("ReplaceSel " + std::to_string(canUndo));
        // The text is kept apart from the call log, so the order of calls and the inserted bytes
        // can be compared separately.
        inserted.push_back(text);
    }
    void GetRect(CRect& rect) const override {
        Record("GetRect");
        rect = m_rect;
    }
    int GetLineCount() const override {
        Record("GetLineCount");
        return m_nLineCount;
    }
    int GetFirstVisibleLine() const override {
        Record("GetFirstVisibleLine");
        return m_nFirstVisible;
    }
    void LineScroll(int lines, int chars) override {
        Record("LineScroll " + std::to_string(lines) + " " + std::to_string(chars));
    }
    // Const, with a mutable log behind it, because the geometry queries that must be recorded are
    // const overrides.
    void Record(const std::string& call) const { calls.push_back(call); }

    mutable std::vector<std::string> calls;
    std::vector<CString> inserted;

  private:
    CRect m_rect;
    int m_nLineCount;
    int m_nFirstVisible;
};

// The expected amounts fit lines of 14 px: with fit = height / 14, scrolling happens only if count
// > fit, by count - first - fit. For 100 px, fit is 7, so 10 lines with the first at 0 give 3,
// while 7 lines ask for neither the first visible line nor a scroll. A height of -15 gives a fit
// of -1, not -2, and so 3 - 0 + 1 = 4.
struct ScrollCase {
    const char* what;
    int top, bottom, count, first;
    std::vector<std::string> scrollCalls;  // The calls after GetLineCount.
};

TEST(TranscriptEntryTest, AppendEntryInsertsAtTheEndAndScrollsTheLastLinesIntoView) {
    const std::vector<ScrollCase> cases = {
        {"100 px, 10 lines from the top", 0, 100, 10, 0, {"GetFirstVisibleLine", "LineScroll 3 0"}},
        {"100 px, 7 lines", 0, 100, 7, 0, {}},
        {"offset rectangle, 100 px", 20, 120, 10, 0, {"GetFirstVisibleLine", "LineScroll 3 0"}},
        {"27 px truncates to 1 line", 0, 27, 2, 0, {"GetFirstVisibleLine", "LineScroll 1 0"}},
        {"13 px: no line fits", 0, 13, 5, 2, {"GetFirstVisibleLine", "LineScroll 3 0"}},
        {"zero amount is sent", 0, 100, 8, 1, {"GetFirstVisibleLine", "LineScroll 0 0"}},
        {"negative amount is sent", 0, 100, 10, 6, {"GetFirstVisibleLine", "LineScroll -3 0"}},
        {"negative height truncates toward zero",
         15,
         0,
         3,
         0,
         {"GetFirstVisibleLine", "LineScroll 4 0"}},
    };
    for (const ScrollCase& c : cases) {
        FakeTranscript transcript(c.top, c.bottom, c.count, c.first);
        AppendEntry(transcript, "alpha", 1, "hi");
        // These four calls come first whether or not a scroll follows. The line count has to be
        // read after the insertion, or the new entry's lines would be missing from it.
        std::vector<std::string> expected = {"SetSel -1 -1", "ReplaceSel 0", "GetRect",
                                             "GetLineCount"};
        expected.insert(expected.end(), c.scrollCalls.begin(), c.scrollCalls.end());
        EXPECT_EQ(transcript.calls, expected) << c.what;
        EXPECT_EQ(transcript.inserted, std::vector<CString>{ComposeEntry("alpha", 1, "hi")})
            << c.what;
    }
}

TEST(TranscriptEntryTest, ShowIncomingPlaysTheSoundAfterInsertingAndScrolling) {
    FakeTranscript transcript(0, 100, 10, 0);
    // The sound goes into the same log as the control's calls, which is what lets its position
    // after the scroll be checked.
    AfxSetSoundHook([&](const CString& file) { transcript.Record("sound " + file); });
    ShowIncoming(transcript, "192.168.1.20", "yo");
    // The hook refers to a local of this test, so it must be removed before that local goes out of
    // scope.
    AfxSetSoundHook({});
    EXPECT_EQ(transcript.inserted, std::vector<CString>{ComposeEntry("192.168.1.20", 0, "yo")});
    // Stops here on a shorter log, since size() - 2 is unsigned and would wrap around to an index
    // far out of range.
    ASSERT_GE(transcript.calls.size(), 2u);
    EXPECT_EQ(transcript.calls[transcript.calls.size() - 2], "LineScroll 3 0");
    EXPECT_EQ(transcript.calls.back(), "sound newMsg.wav");
}

TEST(TranscriptEntryTest, ShowOutgoingHeadsTheEntryWithTheHostNameInBlue) {
    FakeTranscript transcript(0, 100, 1, 0);
    bool played = false;
    AfxSetSoundHook([&](const CString&) { played = true; });
    ShowOutgoing(transcript, "hi");
    AfxSetSoundHook({});
    // Index 1 is the blue entry of the colour table. The name is looked up here too, so the test
    // holds on a machine with any host name.
    EXPECT_EQ(transcript.inserted, std::vector<CString>{ComposeEntry(AfxGetHostName(), 1, "hi")});
    EXPECT_FALSE(played);
}

// In a UTS namespace of its own the test can give the machine host names that
// need escaping, and change the name between two entries.
TEST(TranscriptEntryTest, ShowOutgoingLooksTheHostNameUpForEveryEntry) {
    // Creating the namespace takes privileges that a test run may lack, hence the skip. The
    // calling thread stays in it afterwards, so the machine's own name is untouched, but later
    // tests on this thread see the last name set here.
    if (unshare(CLONE_NEWUTS) != 0) GTEST_SKIP() << "no UTS namespace: " << std::strerror(errno);
    FakeTranscript transcript(0, 100, 1, 0);
    const std::string braced = R"(a{b}\c)";
    ASSERT_EQ(sethostname(braced.data(), braced.size()), 0);
    ShowOutgoing(transcript, "one");
    const std::string plain = "second";
    ASSERT_EQ(sethostname(plain.data(), plain.size()), 0);
    ShowOutgoing(transcript, "two");
    // A name cached at the first entry would head the second one as well. The first name also
    // shows that the host name is escaped on its way into the entry.
    const std::vector<CString> expected = {
        kPrologue + R"(\par{\f0\cf1\b a\{b\}\\c says:}\par{\f0\cf1 one})",
        kPrologue + R"(\par{\f0\cf1\b second says:}\par{\f0\cf1 two})"};
    EXPECT_EQ(transcript.inserted, expected);
}

// Whether the last line of the document lies wholly inside the visible area.
bool LastLineInView(const QTextEdit& view) {
    const QTextDocument* document = view.document();
    // The block rectangle is in document coordinates, and the scroll bar's value is the document
    // position of the viewport's top edge, so the two compare directly. The rectangle spans the
    // whole last paragraph, including any wrapped lines.
    const QRectF last = document->documentLayout()->blockBoundingRect(document->lastBlock());
    const int top = view.verticalScrollBar()->value();
    return last.top() >= top && last.bottom() <= top + view.viewport()->height();
}

// On the real view, every entry leaves the last line in view, whatever the
// user had scrolled to, and the transcript starts with an empty line.
TEST(TranscriptEntryTest, EntriesKeepTheLastLineInViewOnTheRealTranscript) {
    QWidget window;
    window.resize(320, 140);
    CRichEditCtrl transcript;
    WndInternals::CreateView(transcript, &window, 1002);
    transcript.GetSafeHwnd()->setGeometry(7, 7, 300, 100);
    transcript.SetWordWrapMode(WBF_WORDWRAP);
    window.show();
    auto* view = qobject_cast<QTextEdit*>(transcript.GetSafeHwnd());
    ASSERT_NE(view, nullptr);
    for (int i = 0; i < 30; ++i) {
        // Jumps back to the top when 20 entries are already there, so the next one has to scroll
        // the full distance instead of one entry's height.
        if (i == 20) view->verticalScrollBar()->setValue(0);
        AppendEntry(transcript, i % 2 ? "alpha" : "192.168.1.20", i % 2,
                    "message " + std::to_string(i));
        EXPECT_TRUE(LastLineInView(*view)) << "after entry " << i;
    }
    // With a start position of 0, rfind can match only at the very beginning, which makes this a
    // prefix test. The leading line break is the empty first line.
    EXPECT_EQ(transcript.GetPlainText().rfind("\n192.168.1.20 says:\nmessage 0\nalpha says:", 0),
              0u);
    // 30 entries of two lines each, plus the empty line at the start.
    EXPECT_EQ(transcript.GetLineCount(), 61);
}

}  // namespace
