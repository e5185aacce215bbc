#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>
#include <string>
#include <vector>

#include "chat/ShownText.h"

namespace {

const QString kFffd(QChar(0xFFFD));

struct Utf8Case {
    const char* what;
    std::string input;
    QString expected;
};

// Each ill-formed sequence becomes replacement characters, one for each of
// its bytes; everything well-formed is kept.
TEST(ShownTextTest, KeepsWellFormedTextAndReplacesTheRest) {
    const std::vector<Utf8Case> cases = {
        {"ascii", "plain text", QStringLiteral("plain text")},
        {"empty", "", QString()},
        {"NUL inside", std::string("a\0b", 3),
         QStringLiteral("a") + QChar(0) + QStringLiteral("b")},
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
    const std::string message = "h\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80 \xD7\xA9\\{}";
    const QString whole = QString::fromUtf8(message);
    for (size_t length = 0; length <= message.size(); ++length) {
        const QString shown = ShownText(QByteArrayView(message.data(), qsizetype(length)));
        EXPECT_FALSE(HasLoneSurrogate(shown)) << "prefix of " << length;
        EXPECT_TRUE(whole.startsWith(shown.left(shown.indexOf(kFffd))))
            << "prefix of " << length << ": what was whole stays";
    }
    for (int byte = 0; byte < 256; ++byte) {
        if (byte == '\r' || byte == '\n') continue;
        const char single = static_cast<char>(byte);
        EXPECT_EQ(ShownText(QByteArrayView(&single, 1)), byte < 0x80 ? QString(QChar(byte)) : kFffd)
            << "byte " << byte;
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
