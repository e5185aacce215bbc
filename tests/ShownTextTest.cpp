/*
 * Checks how ShownText turns the raw bytes of a message into text for display. UTF-8 is decoded,
 * ill-formed bytes become U+FFFD, line breaks become U+2028 and other control characters, tab
 * excepted, become visible symbols. Two tables give exact results for chosen inputs, and a sweep
 * over all prefixes of one message and all single bytes checks general properties instead.
 */
#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>
#include <string>
#include <vector>

#include "chat/ShownText.h"

namespace {

// A single UTF-16 unit, so the number of replacements is also their length in the result.
const QString kFffd(QChar(0xFFFD));

struct Utf8Case {
    const char* what;
    std::string input;
    QString expected;
};

// Each ill-formed sequence becomes replacement characters, one for each of
// its bytes; everything well-formed is kept.
TEST(ShownTextTest, KeepsWellFormedTextAndReplacesTheRest) {
    // A broken sequence must not swallow what follows: F0 9F 98 gives three replacements, and the
    // C3 A9 after it is still read as one letter. The surrogate and largest code point rows stand
    // on both sides of a limit, ED 9F BF being kept and ED A0 80 replaced.
    const std::vector<Utf8Case> cases = {
        {"ascii", "plain text", QStringLiteral("plain text")},
        {"empty", "", QString()},
        {"NUL inside, shown as its picture", std::string("a\0b", 3), QStringLiteral("a\u2400b")},
        {"two, three and four bytes", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80",
         QStringLiteral("\u00E9\u20AC\U0001F600")},
        {"stray continuation byte", "a\x80z", "a" + kFffd + "z"},
        {"byte that starts nothing", "\xC0\xF5\xFF", kFffd.repeated(3)},
        {"truncated at the end", "ab\xE2\x82", "ab" + kFffd.repeated(2)},
        {"truncated before ascii", "\xE2\x82z", kFffd.repeated(2) + "z"},
        {"truncated four-byte before a lead byte", "\xF0\x9F\x98\xC3\xA9",
         kFffd.repeated(3) + QStringLiteral("\u00E9")},
        {"overlong two-byte form", "\xC1\xBF", kFffd.repeated(2)},
        {"overlong three-byte form", "\xE0\x80\x80", kFffd.repeated(3)},
        {"overlong four-byte form", "\xF0\x8F\xBF\xBF", kFffd.repeated(4)},
        {"surrogate", "\xED\xA0\x80", kFffd.repeated(3)},
        {"last before the surrogates", "\xED\x9F\xBF", QStringLiteral("\uD7FF")},
        {"above U+10FFFF", "\xF4\x90\x80\x80", kFffd.repeated(4)},
        {"largest code point", "\xF4\x8F\xBF\xBF", QStringLiteral("\U0010FFFF")},
    };
    for (const Utf8Case& c : cases) EXPECT_EQ(ShownText(c.input), c.expected) << c.what;
}

// A high surrogate must be followed directly by a low one, and a low one preceded by a high one.
// The tests for the ends of the text come first, so no neighbour outside it is read.
bool HasLoneSurrogate(const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isHighSurrogate() && (i + 1 == text.size() || !text[i + 1].isLowSurrogate())) {
            return true;
        }
        if (text[i].isLowSurrogate() && (i == 0 || !text[i - 1].isHighSurrogate())) return true;
    }
    return false;
}

// Every prefix of a message, as a read that ends inside a character gives,
// and every single byte, come out as whole characters, and what was whole
// before the cut stays.
TEST(ShownTextTest, EveryPrefixAndEveryByteComeOutWhole) {
    // Holds characters of one, two, three and four bytes, so the cuts fall at every position
    // inside each length.
    const std::string message = "h\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80 \xD7\xA9\\{}";
    const QString whole = QString::fromUtf8(message);
    for (size_t length = 0; length <= message.size(); ++length) {
        const QString shown = ShownText(QByteArrayView(message.data(), qsizetype(length)));
        EXPECT_FALSE(HasLoneSurrogate(shown)) << "prefix of " << length;
        // Cut after two bytes, the message shows "h" and one replacement, so "h" is compared.
        // Without a replacement indexOf gives -1, and left(-1) returns the whole text, which is
        // then compared in full.
        EXPECT_TRUE(whole.startsWith(shown.left(shown.indexOf(kFffd))))
            << "prefix of " << length << ": what was whole stays";
    }
    // The counter is an int because a char could not reach 256 and the loop would not end.
    for (int byte = 0; byte < 256; ++byte) {
        const char single = static_cast<char>(byte);
        const QString shown = ShownText(QByteArrayView(&single, 1));
        // Fatal, because the next check reads shown[0].
        ASSERT_EQ(shown.size(), 1) << "byte " << byte;
        // Tab is named apart because isPrint() is false for control characters.
        EXPECT_TRUE(shown[0] == u'\t' || shown[0] == QChar::LineSeparator || shown[0].isPrint())
            << "byte " << byte << " shows raw as " << int(shown[0].unicode());
        // Stops before 0x7F, the delete character, which is shown as a symbol.
        if (byte >= 0x20 && byte < 0x7F) {
            EXPECT_EQ(shown, QString(QChar(byte))) << "byte " << byte;
        }
    }
}

struct ShownCase {
    const char* what;
    std::string bytes;
    QString shown;
};

// The transcript shows every entry's text as one paragraph: each line break
// a break within it, every other control character as a visible symbol, and
// everything else as the peer wrote it.
TEST(ShownTextTest, ShowsLineBreaksAsBreaksAndControlsAsSymbols) {
    const QString ls(QChar::LineSeparator);
    // A carriage return directly followed by a line feed is one break, so "\r\n\n\r" gives three.
    // Pictures lie at U+2400 plus the code, 1B becoming U+241B, except delete, which is U+2421.
    // Letters placed after a hex escape must not be hex digits, hence "z" where "b" would be
    // absorbed into the escape.
    const std::vector<ShownCase> cases = {
        {"plain", "hello", QStringLiteral("hello")},
        {"line feed, carriage return and both", "a\r\nb\nc\rd",
         "a" + ls + "b" + ls + "c" + ls + "d"},
        {"a peer's tab and line break", "tab\t\r\nnl", "tab\t" + ls + "nl"},
        {"only line breaks", "\r\n\n\r", ls.repeated(3)},
        {"two carriage returns before a line feed", "a\r\r\nb", "a" + ls + ls + "b"},
        {"unicode line breaks", "a\xE2\x80\xA8z\xE2\x80\xA9y\xC2\x85x",
         "a" + ls + "z" + ls + "y" + ls + "x"},
        {"controls as pictures", "a\x01z\x1B\x7F", QStringLiteral("a\u2401z\u241B\u2421")},
        {"C1 control", "a\xC2\x9Bz", QStringLiteral("a\uFFFDz")},
        {"formatting-like text stays", R"({\rtf1 \b x\par} <b>&amp;)",
         QStringLiteral(R"({\rtf1 \b x\par} <b>&amp;)")},
        {"ill-formed bytes", "a\xFF\nb\xC3", "a\uFFFD" + ls + "b\uFFFD"},
        {"utf-8", "caf\xC3\xA9 \xF0\x9F\x98\x80", QStringLiteral("caf\u00E9 \U0001F600")},
    };
    for (const ShownCase& c : cases) EXPECT_EQ(ShownText(c.bytes), c.shown) << c.what;
}

}  // namespace
