/*
 * Feeds RTF strings to the reader and compares the paragraphs and formatted runs it returns,
 * without any widget. A table covers formatting, escapes, skipped destinations and malformed
 * input, and a second test cuts one entry at every length. PrintTo lies outside the anonymous
 * namespace so that GoogleTest can find it through its argument type.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform/backend/RtfReader.h"
#include "platform/backend/Utf8.h"

// Failure messages show a run as its text, weight and colour.
void PrintTo(const RtfRun& run, std::ostream* out) {
    *out << '"' << run.text << '"' << (run.bold ? " bold" : "");
    // A run without a colour prints none. Converting to int makes each channel appear as a number,
    // even if it is stored in a character type.
    if (run.colour) {
        *out << " rgb(" << int{run.colour->red} << ',' << int{run.colour->green} << ','
             << int{run.colour->blue} << ')';
    }
}

namespace {

constexpr RtfColour kRed{255, 0, 0};
constexpr RtfColour kBlue{0, 0, 255};
// Selects red as colour 0 and blue as colour 1, and leaves the outer group open for the entry that
// follows.
const std::string kReaderPrologue = R"({\rtf\ansi\deff{\fonttbl{\f0\fromanTimes New Roman;}})"
                                    R"({\colortbl\red255\green0\blue0;\red0\green0\blue255;})";

using Paragraphs = std::vector<std::vector<RtfRun>>;

// An empty colour means that none was chosen, which is distinct from black.
RtfRun Plain(std::string text) {
    return {std::move(text), false, std::nullopt};
}
RtfRun Bold(std::string text) {
    return {std::move(text), true, std::nullopt};
}
RtfRun Coloured(std::string text, bool bold, RtfColour colour) {
    return {std::move(text), bold, colour};
}

// Keeps only the runs, so that a whole result can be compared with nested braces.
Paragraphs RunsOf(const std::string& rtf) {
    Paragraphs result;
    for (const RtfParagraph& paragraph : CRtfReader::Read(rtf)) result.push_back(paragraph.runs);
    return result;
}

struct ReaderCase {
    const char* what;
    std::string rtf;
    Paragraphs expected;
};

// The outer list has one element per paragraph, and an empty element is a paragraph without text:
// "a\par b\par" gives a, b and an empty third. One blank after a control word is swallowed, so
// "\qux  four" yields " four". "\bin3" skips the three bytes "{}}" even though they are braces. A
// colour index beyond the table, or an empty table entry, gives no colour. Literals are split
// after "\xFF" because the following b would be read as another hex digit.
const std::vector<ReaderCase> kReaderCases = {
    {"own entry",
     kReaderPrologue + R"(\par{\f0\cf1\b alpha says:}\par{\f0\cf1 hi})",
     {{}, {Coloured("alpha says:", true, kBlue)}, {Coloured("hi", false, kBlue)}}},
    {"peer entry",
     kReaderPrologue + R"(\par{\f0\cf0\b 192.168.1.20 says:}\par{\f0\cf0 })",
     {{}, {Coloured("192.168.1.20 says:", true, kRed)}, {}}},
    {"text outside any format", R"({\rtf hello})", {{Plain("hello")}}},
    {"escapes", R"({\rtf a\{b\}\\c})", {{Plain(R"(a{b}\c)")}}},
    {"bold ends with its group", R"({\rtf{\b a}b})", {{Bold("a"), Plain("b")}}},
    {"b0 ends bold", R"({\rtf\b a\b0 b})", {{Bold("a"), Plain("b")}}},
    {"plain resets",
     kReaderPrologue + R"(\cf1\b a\plain b)",
     {{Coloured("a", true, kBlue), Plain("b")}}},
    {"par starts paragraphs", R"({\rtf a\par b\par})", {{Plain("a")}, {Plain("b")}, {}}},
    {"unknown words with parameters and one delimiting blank",
     R"({\rtf\foo12 one \bar-3 two\baz three\qux  four})",
     {{Plain("one twothree four")}}},
    {"control symbols", R"({\rtf a\~b\-c\|d\_e})", {{Plain("abcde")}}},
    {"ignorable destination",
     R"({\rtf{\*\generator Writer {nested} 1;}shown})",
     {{Plain("shown")}}},
    {"known destinations",
     R"({\rtf{\fonttbl{\f0 Serif;}}{\stylesheet{x}}{\info{\title t}}y})",
     {{Plain("y")}}},
    {"hex bytes", R"({\rtf caf\'c3\'a9})", {{Plain("caf\xC3\xA9")}}},
    {"utf-8 bytes pass", "{\\rtf caf\xC3\xA9 \xE2\x82\xAC}", {{Plain("caf\xC3\xA9 \xE2\x82\xAC")}}},
    {"invalid utf-8",
     "{\\rtf a\xFF"
     "b\xC3}",
     {{Plain("a\xEF\xBF\xBD"
             "b\xEF\xBF\xBD")}}},
    {"line breaks in the text", "{\\rtf a\r\nb\nc}", {{Plain("abc")}}},
    {"colour out of the table",
     R"({\rtf{\colortbl\red1\green2\blue3;}{\cf5 x}{\cf0 y}})",
     {{Plain("x"), Coloured("y", false, {1, 2, 3})}}},
    {"automatic colour entry",
     R"({\rtf{\colortbl;\red0\green128\blue0;}{\cf0 a}{\cf1 b}})",
     {{Plain("a"), Coloured("b", false, {0, 128, 0})}}},
    {"unclosed group", R"({\rtf{\b bold)", {{Bold("bold")}}},
    {"surplus closing braces", R"({\rtf a}}}b)", {{Plain("ab")}}},
    {"binary data skipped", R"({\rtf a\bin3 {}}b})", {{Plain("ab")}}},
    {"trailing backslash", "{\\rtf a\\", {{Plain("a")}}},
};

TEST(RtfReaderTest, ReadsTextColourAndWeight) {
    for (const ReaderCase& c : kReaderCases) {
        EXPECT_EQ(RunsOf(c.rtf), c.expected) << c.what;
    }
}

// Every prefix of an entry, as a cut-off insertion would give, reads without
// failing and yields valid UTF-8.
TEST(RtfReaderTest, CutOffEntriesReadSafely) {
    const std::string entry = kReaderPrologue +
                              "\\par{\\f0\\cf0\\b h\\{\\} says:}\\par{\\f0\\cf0 "
                              "\xE2\x82\xAC \\\\ \xC3\xA9}";
    // The bounds take in both the empty string and the complete entry.
    for (size_t length = 0; length <= entry.size(); ++length) {
        for (const RtfParagraph& paragraph : CRtfReader::Read(entry.substr(0, length))) {
            for (const RtfRun& run : paragraph.runs) {
                // Valid text passes through ToValidUtf8 unchanged, so equality proves validity.
                // Cuts after one or two of the three bytes E2 82 AC are the hard cases.
                EXPECT_EQ(ToValidUtf8(run.text), run.text) << "prefix of " << length;
            }
        }
    }
}

}  // namespace
