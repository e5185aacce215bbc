/*
 * Checks by table that ToValidUtf8 keeps well-formed sequences byte for byte and puts U+FFFD in
 * place of the rest, with the number of replacements fixed too.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/backend/Utf8.h"

namespace {

const std::string kFffd = "\xEF\xBF\xBD";

struct Utf8Case {
    const char* what;
    std::string input;
    std::string expected;
};

TEST(Utf8Test, KeepsWellFormedTextAndReplacesTheRest) {
    // A cut-off sequence whose bytes fit so far gives one replacement: E2 82 becomes one. Where
    // the second byte cannot follow the lead, each byte gives its own: E0 80 80 becomes three.
    const std::vector<Utf8Case> cases = {
        {"ascii", "plain text", "plain text"},
        {"two, three and four bytes", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80",
         "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
        {"stray continuation byte", "a\x80z", "a" + kFffd + "z"},
        {"byte that starts nothing", "\xC0\xF5\xFF", kFffd + kFffd + kFffd},
        {"truncated at the end", "ab\xE2\x82", "ab" + kFffd},
        {"truncated before ascii", "\xE2\x82z", kFffd + "z"},
        {"overlong three-byte form", "\xE0\x80\x80", kFffd + kFffd + kFffd},
        {"surrogate", "\xED\xA0\x80", kFffd + kFffd + kFffd},
        {"above U+10FFFF", "\xF4\x90\x80\x80", kFffd + kFffd + kFffd + kFffd},
        {"largest code point", "\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF"},
    };
    for (const Utf8Case& c : cases) EXPECT_EQ(ToValidUtf8(c.input), c.expected) << c.what;
}

}  // namespace
