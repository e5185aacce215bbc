#include <gtest/gtest.h>
#include <unistd.h>

#include <QColor>
#include <QFont>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextFragment>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "chat/ChatWindow.h"
#include "chat/Transcript.h"
#include "tests/support/EventLoop.h"
#include "tests/support/Instances.h"
#include "tests/support/RawPeer.h"
#include "ui/ContactWindow.h"

// What a chat window's transcript shows, read from its document paragraph by
// paragraph: the text of each and, for each of its fragments, the colour and
// the weight. The expected documents are written out in full, so that any
// change in what a message turns into on the screen shows here.

namespace {

// One fragment's format: its foreground colour as "#rrggbb", or "none" when
// the format sets no foreground (the view's own text colour), and its weight.
struct ShownFragment {
    std::string colour;
    bool bold = false;
    bool operator==(const ShownFragment&) const = default;
};

// One paragraph: its plain text (UTF-8) and the formats of its fragments in
// order.
struct ShownBlock {
    std::string text;
    std::vector<ShownFragment> fragments;
    bool operator==(const ShownBlock&) const = default;
};

// The peer's address and the formats of its entries' two lines.
const std::string kShownPeer = "127.0.0.1";
const ShownFragment kShownPeerHeader{"#ff0000", true};
const ShownFragment kShownPeerText{"#ff0000", false};

const char* const kShownReplacement = "\xEF\xBF\xBD";

std::string ShownEscaped(const std::string& text) {
    std::string out;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7F && c != '\\') {
            out += c;
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", byte);
            out += hex;
        }
    }
    return out;
}

void PrintTo(const ShownFragment& fragment, std::ostream* out) {
    *out << fragment.colour << (fragment.bold ? " bold" : " normal");
}

void PrintTo(const ShownBlock& block, std::ostream* out) {
    *out << "\n  \"" << ShownEscaped(block.text) << "\" [";
    for (size_t i = 0; i < block.fragments.size(); ++i) {
        *out << (i == 0 ? "" : ", ");
        PrintTo(block.fragments[i], out);
    }
    *out << "]";
}

// The transcript's document: the one place that knows which widget shows it.
QTextDocument* ShownDocument(ChatWindow* chat) {
    return chat == nullptr ? nullptr : chat->TranscriptView().document();
}

int ShownBlockCount(ChatWindow* chat) {
    const QTextDocument* document = ShownDocument(chat);
    return document == nullptr ? 0 : document->blockCount();
}

std::vector<ShownBlock> ShownBlocks(ChatWindow* chat) {
    std::vector<ShownBlock> blocks;
    const QTextDocument* document = ShownDocument(chat);
    if (document == nullptr) return blocks;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        ShownBlock shown{block.text().toStdString(), {}};
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            const QBrush foreground = format.foreground();
            shown.fragments.push_back({foreground.style() == Qt::NoBrush
                                           ? "none"
                                           : foreground.color().name().toStdString(),
                                       format.fontWeight() > QFont::Normal});
        }
        blocks.push_back(std::move(shown));
    }
    return blocks;
}

// The document after one peer message: the empty paragraph every transcript
// starts with, the "<address> says:" line, then what the message shows as.
std::vector<ShownBlock> ShownAfterPeerMessage(const std::vector<ShownBlock>& message) {
    std::vector<ShownBlock> blocks{{"", {}}, {kShownPeer + " says:", {kShownPeerHeader}}};
    blocks.insert(blocks.end(), message.begin(), message.end());
    return blocks;
}

std::string ShownHostName() {
    char name[256] = {};
    if (gethostname(name, sizeof name - 1) != 0) return {};
    return name;
}

// A listed connection whose far end is a plain socket that writes first, so
// that the chat window opens by itself.
class TranscriptShowsTest : public testing::Test {
  protected:
    // Sends the bytes and the NUL that ends a message and waits until the
    // chat window shows the entry.
    ChatWindow* PeerSends(const std::string& bytes) {
        EXPECT_TRUE(m_peer.Write(bytes + '\0'));
        EXPECT_TRUE(m_peer.WaitUntilRead());
        EXPECT_TRUE(RunEventsUntil([&] { return ShownBlockCount(FirstChat(m_contacts)) >= 3; }));
        return FirstChat(m_contacts);
    }

    Recorder m_recorder;
    ContactWindow m_contacts{TestDesktop()};
    RawPeer m_peer{m_contacts, kShownPeer.c_str()};
};

TEST_F(TranscriptShowsTest, PeerMessageUnderItsAddressInRed) {
    const std::vector<ShownBlock> expected = {
        {"", {}},
        {"127.0.0.1 says:", {{"#ff0000", true}}},
        {"hello there", {{"#ff0000", false}}},
    };
    EXPECT_EQ(ShownBlocks(PeerSends("hello there")), expected);
}

// Messages that arrive together become entries one after another, with no
// paragraph between them.
TEST_F(TranscriptShowsTest, TwoPeerMessagesAsTwoEntriesInOrder) {
    ASSERT_TRUE(m_peer.Write(std::string("first") + '\0' + "second" + '\0'));
    ASSERT_TRUE(m_peer.WaitUntilRead());
    ASSERT_TRUE(RunEventsUntil([&] { return ShownBlockCount(FirstChat(m_contacts)) >= 5; }));
    const std::vector<ShownBlock> expected = {
        {"", {}},
        {"127.0.0.1 says:", {{"#ff0000", true}}},
        {"first", {{"#ff0000", false}}},
        {"127.0.0.1 says:", {{"#ff0000", true}}},
        {"second", {{"#ff0000", false}}},
    };
    EXPECT_EQ(ShownBlocks(FirstChat(m_contacts)), expected);
}

TEST_F(TranscriptShowsTest, OwnMessageUnderTheHostNameInBlue) {
    ChatWindow* chat = &m_contacts.Links().OpenChat(*m_peer.Connection(), true);
    Instance::TypeAndSend(*chat, "hello there");
    EXPECT_EQ(m_peer.Read(12), std::string("hello there") + '\0');
    const std::string host = ShownHostName();
    ASSERT_FALSE(host.empty());
    // The delivery mark follows in grey once the peer's computer has it.
    const std::vector<ShownBlock> expected = {
        {"", {}},
        {host + " says: \u2014 \u2713 delivered", {{"#0000ff", true}, {"#808080", false}}},
        {"hello there", {{"#0000ff", false}}},
    };
    EXPECT_TRUE(RunEventsUntil([&] { return ShownBlocks(chat) == expected; }));
    EXPECT_EQ(ShownBlocks(chat), expected);
}

// The longest message a peer can send shows whole in one paragraph.
TEST_F(TranscriptShowsTest, LongestPeerMessageWholeInOneParagraph) {
    std::string message(4095, ' ');
    for (size_t i = 0; i < message.size(); ++i) message[i] = static_cast<char>('a' + i % 26);
    const std::vector<ShownBlock> blocks = ShownBlocks(PeerSends(message));
    ASSERT_EQ(blocks.size(), 3u);
    EXPECT_EQ(blocks[1], (ShownBlock{"127.0.0.1 says:", {kShownPeerHeader}}));
    EXPECT_EQ(blocks[2].text.size(), 4095u);
    EXPECT_EQ(blocks[2].fragments, std::vector<ShownFragment>{kShownPeerText});
}

// One message a peer sends (without its NUL) and the paragraphs it shows as
// under the "<address> says:" line.
struct ShownCase {
    const char* name;
    std::string bytes;
    std::vector<ShownBlock> shown;
};

void PrintTo(const ShownCase& shownCase, std::ostream* out) {
    *out << shownCase.name;
}

std::string ShownFffd(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += kShownReplacement;
    return text;
}

std::vector<ShownCase> ShownCases() {
    const ShownFragment red = kShownPeerText;
    return {
        {"PlainAscii", "Hello, world! 1+1=2", {{"Hello, world! 1+1=2", {red}}}},
        {"Utf8Latin",
         "Gr\xC3\xBC\xC3\x9F"
         "e \xE2\x82\xAC 5",
         {{"Gr\xC3\xBC\xC3\x9F"
           "e \xE2\x82\xAC 5",
           {red}}}},
        {"LeadingAndTrailingSpaces", "  two spaces  ", {{"  two spaces  ", {red}}}},
        // An empty message still makes its paragraph, with no fragment in it.
        {"Empty", "", {{"", {}}}},
        // A line end is a line break within the entry's paragraph.
        {"LineFeed",
         "a\nb",
         {{"a\xE2\x80\xA8"
           "b",
           {red}}}},
        {"CarriageReturn",
         "a\rb",
         {{"a\xE2\x80\xA8"
           "b",
           {red}}}},
        {"CrLf",
         "a\r\nb",
         {{"a\xE2\x80\xA8"
           "b",
           {red}}}},
        {"OnlyLineEnds", "\r\n\n\r", {{"\xE2\x80\xA8\xE2\x80\xA8\xE2\x80\xA8", {red}}}},
        {"Tab", "a\tb", {{"a\tb", {red}}}},
        // Text that looks like formatting shows as it was written.
        {"RtfDocument", R"({\rtf1 \b bold\b0 \par x})", {{R"({\rtf1 \b bold\b0 \par x})", {red}}}},
        {"RtfHexEscape", R"(\'41)", {{R"(\'41)", {red}}}},
        {"RtfPar", R"(\par)", {{R"(\par)", {red}}}},
        {"Braces", "}{ {} }", {{"}{ {} }", {red}}}},
        {"Backslashes", R"(C:\dir\ \\)", {{R"(C:\dir\ \\)", {red}}}},
        {"Markup", "<b>x</b> &amp;", {{"<b>x</b> &amp;", {red}}}},
        // Bytes that are not UTF-8 show as U+FFFD, one for each byte of an
        // ill-formed sequence.
        {"LoneFF",
         "a\xFF"
         "b",
         {{"a" + ShownFffd(1) + "b", {red}}}},
        {"TruncatedSequence",
         "a\xE2\x82"
         "b",
         {{"a" + ShownFffd(2) + "b", {red}}}},
        {"Overlong",
         "a\xC0\xAF"
         "b",
         {{"a" + ShownFffd(2) + "b", {red}}}},
        {"Surrogate",
         "a\xED\xA0\x80"
         "b",
         {{"a" + ShownFffd(3) + "b", {red}}}},
        {"TruncatedAtEnd", "ab\xE2\x82", {{"ab" + ShownFffd(2), {red}}}},
        // Control characters show as their pictures, never raw.
        {"ControlCharacters",
         "a\x01"
         "b\x07"
         "c\x1B"
         "d\x7F"
         "e",
         {{"a\xE2\x90\x81"
           "b\xE2\x90\x87"
           "c\xE2\x90\x9B"
           "d\xE2\x90\xA1"
           "e",
           {red}}}},
        {"Arabic",
         "\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7",
         {{"\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7", {red}}}},
        {"Hebrew",
         "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D",
         {{"\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D", {red}}}},
        {"HebrewThenLatin",
         "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D Kestrova 2!",
         {{"\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D Kestrova 2!", {red}}}},
        {"LatinThenArabic",
         "say \xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7 123",
         {{"say \xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7 123", {red}}}},
    };
}

class TranscriptShowsMessageTest : public TranscriptShowsTest,
                                   public testing::WithParamInterface<ShownCase> {};

TEST_P(TranscriptShowsMessageTest, AsItsParagraphsUnderTheAddressLine) {
    const ShownCase& shownCase = GetParam();
    EXPECT_EQ(ShownBlocks(PeerSends(shownCase.bytes)), ShownAfterPeerMessage(shownCase.shown));
}

INSTANTIATE_TEST_SUITE_P(TranscriptShowsTest, TranscriptShowsMessageTest,
                         testing::ValuesIn(ShownCases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
