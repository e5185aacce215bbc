/*
 * Pins down the grammar of the settings text and the messages for text that breaks it.
 * Settings::Parse takes the port, the first host, the last host and the subnet prefix, separated
 * by whitespace, and stops at the first value it cannot accept. One table checks the values that
 * were read, the other the exact wording of Problem(), which is empty for good settings. Single
 * tests then cover the prefix length, completeness and loading from a file.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <ostream>
#include <string>

#include "app/Settings.h"

namespace {

struct SettingsCase {
    const char* name;
    std::string bytes;
    // Ranges from 0 to 4 and decides which of the numbers below are compared; those past it are
    // filler.
    int valuesRead;
    int port;
    int firstHost;
    int lastHost;
    const char* subnet;
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name instead of its raw
// members.
void PrintTo(const SettingsCase& c, std::ostream* os) {
    *os << c.name;
}

class SettingsParseTest : public testing::TestWithParam<SettingsCase> {};

TEST_P(SettingsParseTest, ReadsValuesInOrderUntilTheFirstFailure) {
    const SettingsCase& c = GetParam();
    const Settings settings = Settings::Parse(c.bytes);
    EXPECT_EQ(settings.valuesRead, c.valuesRead);
    if (c.valuesRead >= 1) {
        EXPECT_EQ(settings.port, c.port);
    }
    if (c.valuesRead >= 2) {
        EXPECT_EQ(settings.firstHost, c.firstHost);
    }
    if (c.valuesRead >= 3) {
        EXPECT_EQ(settings.lastHost, c.lastHost);
    }
    // Compared in every row, because the prefix must stay empty when reading stopped before it, as
    // after "8765 1 254".
    EXPECT_EQ(settings.subnet, c.subnet);
}

// Numbers are decimal, so "0100" is 100, and they must end at whitespace: "254abc" is no last host
// and leaves two values read. Rows with a NUL inside pass their length, as a plain literal would
// end there: "8765 1 254 " is 11 bytes, the NUL and "abc" make 15. The byte order mark is a
// literal of its own because the digits after it would otherwise be read as part of the last hex
// escape.
const SettingsCase kSettingsCases[] = {
    {"ThreeLines", "8765\n1 254\n192.168.1.\n", 4, 8765, 1, 254, "192.168.1."},
    {"OneLine", "8765 1 254 192.168.1.", 4, 8765, 1, 254, "192.168.1."},
    {"BlankLinesAndLeadingSpaces", "\n\n   \t8765\n\n 1\n254\n  192.168.1.", 4, 8765, 1, 254,
     "192.168.1."},
    {"CrLfLineEnds", "8765\r\n1\r\n254\r\n10.0.0.\r\n", 4, 8765, 1, 254, "10.0.0."},
    {"PlusSignAndLeadingZeros", "+8765 0100 -007 p", 4, 8765, 100, -7, "p"},
    {"HexIsNotANumber", "0x10 1 2 p", 0, 0, 0, 0, ""},
    {"LettersAfterDigits", "8765abc 1 2 p", 0, 0, 0, 0, ""},
    {"LettersAfterLastHost", "8765 1 254abc p", 2, 8765, 1, 0, ""},
    {"SignAlone", "+ 1 2 p", 0, 0, 0, 0, ""},
    {"AboveInt32", "2147483648 1 2 p", 0, 0, 0, 0, ""},
    {"FarAboveInt32", "99999999999999999999999 1 2 p", 0, 0, 0, 0, ""},
    {"Int32BoundsOfHostNumbers", "1 -2147483648 2147483647 p", 4, 1, -2147483647 - 1, 2147483647,
     "p"},
    {"BelowInt32", "1 -2147483649 0 p", 1, 1, 0, 0, ""},
    {"PortZero", "0 1 2 p", 0, 0, 0, 0, ""},
    {"PortOne", "1 1 2 p", 4, 1, 1, 2, "p"},
    {"PortHighest", "65535 1 2 p", 4, 65535, 1, 2, "p"},
    {"PortAboveHighest", "65536 1 2 p", 0, 0, 0, 0, ""},
    {"PortFarAboveHighest", "99999 1 2 p", 0, 0, 0, 0, ""},
    {"PortNegative", "-1 1 2 p", 0, 0, 0, 0, ""},
    {"OnlyThreeNumbers", "8765 1 254\n", 3, 8765, 1, 254, ""},
    {"Empty", "", 0, 0, 0, 0, ""},
    {"ByteOrderMarkSkipped",
     "\xEF\xBB\xBF"
     "8765 1 254 p",
     4, 8765, 1, 254, "p"},
    {"ByteOrderMarkOnlyAtTheStart",
     "8765 \xEF\xBB\xBF"
     "1 254 p",
     1, 8765, 0, 0, ""},
    {"LeadingLetter", "port 8765 1 254 p", 0, 0, 0, 0, ""},
    {"TextAfterPrefixIgnored", "8765 1 254 192.168.1. trailing\nmore lines\n", 4, 8765, 1, 254,
     "192.168.1."},
    {"NulEndsPrefix", std::string("8765 1 254 192.168\0.1.", 22), 4, 8765, 1, 254, "192.168"},
    {"NulWherePrefixBegins", std::string("8765 1 254 \0abc", 15), 3, 8765, 1, 254, ""},
    {"SixteenCharacterPrefix", "1 2 3 abcdefghijklmnop", 4, 1, 2, 3, "abcdefghijklmnop"},
    {"VerticalTabAndFormFeed", "1\v2\f3 p", 4, 1, 2, 3, "p"},
};

// Test names may hold only letters, digits and underscores and must be unique, so a row's name has
// to be written like an identifier.
INSTANTIATE_TEST_SUITE_P(Grammar, SettingsParseTest, testing::ValuesIn(kSettingsCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct ProblemCase {
    const char* name;
    std::string bytes;
    std::string problem;
};

void PrintTo(const ProblemCase& c, std::ostream* os) {
    *os << c.name;
}

class SettingsProblemTest : public testing::TestWithParam<ProblemCase> {};

TEST_P(SettingsProblemTest, NamesTheValueAndWhatStandsThere) {
    EXPECT_EQ(Settings::Parse(GetParam().bytes).Problem().toStdString(), GetParam().problem);
}

// Expected when a value is absent rather than wrong: empty text, three numbers only, or a NUL
// where the prefix should begin. This string and the next must stay above the table, since objects
// in one file are initialised in the order of their definition.
const std::string kMalformed =
    "settings.Kestrova is malformed: it needs the port, the first and the last host number and "
    "the subnet prefix";
// Applies to any whole number outside the range, even 99999999999, which does not fit 32 bits;
// "8765abc" is reported as not a number instead.
const std::string kNotAPort = ", which is not between 1 and 65535";

// Quoted values are cut at 40 UTF-16 units without splitting a character. After 39 letters, a
// character of two units would end at 41 and is left out whole, while an accented letter of one
// unit just fits and only the "z" after it goes. The "%1%2" row makes sure that text from the
// settings is not taken for a placeholder of QString::arg.
const ProblemCase kProblemCases[] = {
    {"Complete", "8765 1 254 192.168.1.", ""},
    {"PortOneAndHighest", "1 1 2 p", ""},
    {"PortZero", "0 1 254 p", "settings.Kestrova: the port is \"0\"" + kNotAPort},
    {"PortAboveHighest", "65536 1 254 p", "settings.Kestrova: the port is \"65536\"" + kNotAPort},
    {"PortFarAboveHighest", "99999 1 254 p",
     "settings.Kestrova: the port is \"99999\"" + kNotAPort},
    {"PortBeyondInt32", "99999999999 1 254 p",
     "settings.Kestrova: the port is \"99999999999\"" + kNotAPort},
    {"PortNegative", "-1 1 254 p", "settings.Kestrova: the port is \"-1\"" + kNotAPort},
    {"PortLetters", "abc 1 254 p", "settings.Kestrova: the port is \"abc\", which is not a number"},
    {"PortRunIntoLetters", "8765abc 1 254 p",
     "settings.Kestrova: the port is \"8765abc\", which is not a number"},
    {"FirstHostLetter", "8765 x 254 p",
     "settings.Kestrova: the first host number is \"x\", which is not a number"},
    {"LastHostTooLarge", "8765 1 2147483648 p",
     "settings.Kestrova: the last host number is \"2147483648\", which is too large"},
    {"LastHostTooSmall", "8765 1 -2147483649 p",
     "settings.Kestrova: the last host number is \"-2147483649\", which is too small"},
    {"LongValueCut", "8765 " + std::string(100, 'y') + " 254 p",
     "settings.Kestrova: the first host number is \"" + std::string(40, 'y') +
         "...\", which is not a number"},
    {"LongValueCutAtACharacter", "8765 " + std::string(39, 'y') + "\xF0\x9F\x98\x80" + " 254 p",
     "settings.Kestrova: the first host number is \"" + std::string(39, 'y') +
         "...\", which is not a number"},
    {"LongValueCutAfterAWideCharacter", "8765 " + std::string(39, 'y') + "\xC3\xA9z 254 p",
     "settings.Kestrova: the first host number is \"" + std::string(39, 'y') +
         "\xC3\xA9...\", which is not a number"},
    {"ValueThatLooksLikeAPlaceholder", "8765 %1%2 254 p",
     "settings.Kestrova: the first host number is \"%1%2\", which is not a number"},
    {"ByteOrderMarkThenLetters",
     "\xEF\xBB\xBF"
     "port 8765 1 254 p",
     "settings.Kestrova: the port is \"port\", which is not a number"},
    {"Empty", "", kMalformed},
    {"OnlyThreeNumbers", "8765 1 254\n", kMalformed},
    {"NulWherePrefixBegins", std::string("8765 1 254 \0abc", 15), kMalformed},
    {"PrefixOfSeventeen", "8765 1 254 abcdefghijklmnopq",
     "settings.Kestrova: the subnet prefix is longer than 16 characters"},
};

INSTANTIATE_TEST_SUITE_P(Messages, SettingsProblemTest, testing::ValuesIn(kProblemCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Completeness and length are separate questions: the 17 letters up to "q" count as a complete
// prefix that is too long, the 16 up to "p" are still within the limit.
TEST(SettingsTest, PrefixLongerThanSixteenIsKeptWholeAndFlagged) {
    const Settings settings = Settings::Parse("1 2 3 abcdefghijklmnopq");
    EXPECT_TRUE(settings.IsComplete());
    EXPECT_EQ(settings.subnet, "abcdefghijklmnopq");
    EXPECT_TRUE(settings.IsSubnetTooLong());
    EXPECT_FALSE(Settings::Parse("1 2 3 abcdefghijklmnop").IsSubnetTooLong());
}

TEST(SettingsTest, CompleteOnlyWithAllFourValues) {
    EXPECT_TRUE(Settings::Parse("8765 1 254 x").IsComplete());
    EXPECT_FALSE(Settings::Parse("8765 1 254").IsComplete());
}

TEST(SettingsTest, LoadReadsTheFileAndFailsWhenItIsMissing) {
    const std::string path = testing::TempDir() + "settings-load-test.Kestrova";
    // A file left by an earlier run that stopped at the ASSERT below would make the first Load
    // succeed.
    std::remove(path.c_str());
    Settings settings;
    EXPECT_FALSE(settings.Load(QString::fromStdString(path)));
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before Load opens it.
    std::ofstream(path) << "8765\n1 254\n192.168.1.\n";
    ASSERT_TRUE(settings.Load(QString::fromStdString(path)));
    EXPECT_EQ(settings.port, 8765);
    EXPECT_EQ(settings.subnet, "192.168.1.");
    std::remove(path.c_str());
}

}  // namespace
