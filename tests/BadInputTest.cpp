#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/EventLoop.h"
#include "tests/support/Instances.h"
#include "tests/support/RawPeer.h"
#include "tests/support/ReliabilityReport.h"
#include "tests/support/ShownEntries.h"
#include "ui/ContactWindow.h"

namespace {

using namespace std::string_literals;

// U+FFFD, the Unicode replacement character, in its three UTF-8 bytes.
const std::string kReplacement = "\xef\xbf\xbd";

struct BadInput {
    const char* name;
    const char* tried;
    std::string bytes;
    std::vector<std::string> shown;
};

void PrintTo(const BadInput& input, std::ostream* out) {
    *out << input.name;
}

std::string Pattern(size_t length) {
    std::string text(length, ' ');
    // The letters repeat every 26 places, and 4,096 is not a multiple of 26: the first slice
    // starts with a, the second with o (4,096 % 26 = 14). Neighbouring slices therefore differ,
    // and a swapped pair would show.
    for (size_t i = 0; i < length; ++i) text[i] = static_cast<char>('a' + i % 26);
    return text;
}

std::vector<std::string> Slices(const std::string& text, size_t size) {
    std::vector<std::string> slices;
    for (size_t at = 0; at < text.size(); at += size) slices.push_back(text.substr(at, size));
    return slices;
}

const std::string kRtfLookalike =
    R"({\rtf1\ansi{\fonttbl\f0 Evil;}{\colortbl;\red0\green255\blue0;}\cf1\b bold\b0\par)"
    R"(\'41\u66? {\*\x hidden}}}{{{)";

std::vector<BadInput> BadInputs() {
    const std::string megabyte = Pattern(1 << 20);
    return {
        {"NotUtf8",
         "bytes that are not valid UTF-8",
         "caf\xe9 \xff\x80 \xc3( ok\xe2\x82"s + '\0',
         {"caf" + kReplacement + " " + kReplacement + kReplacement + " " + kReplacement + "( ok" +
          kReplacement + kReplacement}},
        {"NulStorm", "a storm of 1,000 NULs, then a message",
         std::string(1000, '\0') + "after"s + '\0',
         [] {
             std::vector<std::string> shown(1000);
             shown.push_back("after");
             return shown;
         }()},
        {"RtfLookalike",
         "text that looks like RTF control words, groups and escapes",
         kRtfLookalike + '\0' + "}"s + '\0' + "\\"s + '\0',
         {kRtfLookalike, "}", "\\"}},
        {"LongLine",
         "a line of 4,095 characters without a space",
         std::string(4095, 'x') + '\0',
         {std::string(4095, 'x')}},
        {"MegabyteWithoutNul", "1 MB without a NUL", megabyte, Slices(megabyte, 4096)},
    };
}

// One listed connection whose far end sends what a broken or hostile peer
// might.
class BadInputTest : public testing::TestWithParam<BadInput> {
  protected:
    std::vector<ShownEntry> Entries() { return ShownEntries(FirstChat(m_contacts)); }

    Recorder m_recorder;
    ContactWindow m_contacts{TestDesktop()};
    RawPeer m_peer{m_contacts};
};

TEST_P(BadInputTest, ShowsAsPlainTextCutAsTheFramingSays) {
    const BadInput& input = GetParam();
    ASSERT_TRUE(m_peer.Write(input.bytes));
    // A failed wait does not end the test, so the comparison and the report below still run and
    // show what did arrive.
    EXPECT_TRUE(RunEventsUntil(
        [&] { return ShownEntryCount(FirstChat(m_contacts)) >= input.shown.size(); }));

    const std::vector<ShownEntry> entries = Entries();
    std::vector<std::string> texts;
    bool allPlain = true;
    for (const ShownEntry& entry : entries) {
        texts.push_back(entry.text);
        allPlain = allPlain && entry.plain && entry.sender == "127.0.0.1";
    }
    EXPECT_EQ(texts, input.shown);
    EXPECT_TRUE(allPlain);
    EXPECT_EQ(m_contacts.Contacts().Count(), 1u);

    ReportReliability("Bad input", input.tried,
                      WithThousands(entries.size()) +
                          (entries.size() == 1 ? " entry" : " entries") +
                          (texts == input.shown ? ", as expected" : ", NOT as expected") +
                          (allPlain ? ", all plain text" : ", SOME FORMATTED") +
                          "; the connection stayed listed");
}

INSTANTIATE_TEST_SUITE_P(Peers, BadInputTest, testing::ValuesIn(BadInputs()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
