#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>
#include <string>
#include <vector>

#include "chat/ShownText.h"

namespace {

const std::string kFffd = "\xEF\xBF\xBD";

struct Utf8Case {
    const char* what;
    std::string input;
    std::string expected;
};

// Each byte of an ill-formed sequence becomes one U+FFFD, also of a
// truncated one.
TEST(ShownTextTest, KeepsWellFormedTextAndReplacesTheRest) {
    const std::vector<Utf8Case> cases = {
        {"ascii", "plain text", "plain text"},
        {"empty", "", ""},
        {"NUL inside", std::string("a\0b", 3), std::string("a\0b", 3)},
        {"two, three and four bytes", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80",
         "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
        {"stray continuation byte", "a\x80z", "a" + kFffd + "z"},
        {"byte that starts nothing", "\xC0\xF5\xFF", kFffd + kFffd + kFffd},
        {"truncated at the end", "ab\xE2\x82", "ab" + kFffd + kFffd},
        {"truncated before ascii", "\xE2\x82z", kFffd + kFffd + "z"},
        {"truncated four-byte before a lead byte", "\xF0\x9F\x98\xC3\xA9",
         kFffd + kFffd + kFffd + "\xC3\xA9"},
        {"overlong two-byte form", "\xC1\xBF", kFffd + kFffd},
        {"overlong three-byte form", "\xE0\x80\x80", kFffd + kFffd + kFffd},
        {"overlong four-byte form", "\xF0\x8F\xBF\xBF", kFffd + kFffd + kFffd + kFffd},
        {"surrogate", "\xED\xA0\x80", kFffd + kFffd + kFffd},
        {"last before the surrogates", "\xED\x9F\xBF", "\xED\x9F\xBF"},
        {"above U+10FFFF", "\xF4\x90\x80\x80", kFffd + kFffd + kFffd + kFffd},
        {"largest code point", "\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF"},
    };
    for (const Utf8Case& c : cases) {
        EXPECT_EQ(ShownText(c.input).toStdString(), c.expected) << c.what;
    }
}

// Every prefix of a message, as a read that ends inside a character gives,
// keeps the characters that it holds whole; every single byte above ASCII
// shows as U+FFFD.
TEST(ShownTextTest, EveryPrefixKeepsItsWholeCharactersAndEveryByteShows) {
    const std::string message = "h\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80 \xD7\xA9\\{}";
    for (size_t length = 0; length <= message.size(); ++length) {
        const std::string shown = ShownText(message.substr(0, length)).toStdString();
        EXPECT_EQ(shown.substr(0, shown.find(kFffd)),
                  message.substr(0, std::min(length, shown.find(kFffd))))
            << "prefix of " << length << ": what was whole stays";
    }
    for (int byte = 0; byte < 256; ++byte) {
        const std::string shown = ShownText(std::string(1, static_cast<char>(byte))).toStdString();
        const std::string expected = byte == '\r' || byte == '\n' ? std::string()
                                     : byte < 0x80 ? std::string(1, static_cast<char>(byte))
                                                   : kFffd;
        EXPECT_EQ(shown, expected) << "byte " << byte;
    }
}

struct ShownCase {
    const char* what;
    std::string bytes;
    QString shown;
};

// The transcript shows every entry's text as one paragraph: line breaks are
// left out; everything else shows as the peer wrote it.
TEST(ShownTextTest, ShownTextLeavesOutLineBreaksAndReplacesIllFormedBytes) {
    const std::vector<ShownCase> cases = {
        {"plain", "hello", QStringLiteral("hello")},
        {"line feed, carriage return and both", "a\r\nb\nc\rd", QStringLiteral("abcd")},
        {"only line breaks", "\r\n\n\r", QString()},
        {"tab and other controls stay", "a\tb\x01z\x7F", QStringLiteral("a\tb\x01z\x7F")},
        {"unicode separators stay", "a\xE2\x80\xA8z", QStringLiteral("a\u2028z")},
        {"formatting-like text stays", R"({\rtf1 \b x\par} <b>&amp;)",
         QStringLiteral(R"({\rtf1 \b x\par} <b>&amp;)")},
        {"ill-formed bytes", "a\xFF\nb\xC3", QStringLiteral("a\uFFFDb\uFFFD")},
        {"utf-8", "caf\xC3\xA9 \xF0\x9F\x98\x80", QStringLiteral("caf\u00E9 \U0001F600")},
    };
    for (const ShownCase& c : cases) EXPECT_EQ(ShownText(c.bytes), c.shown) << c.what;
}

}  // namespace
