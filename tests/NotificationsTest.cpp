#include <gtest/gtest.h>

#include <QString>
#include <string>

#include "ui/Notifications.h"

namespace {

struct BodyCase {
    const char* name;
    std::string text;
    bool markup;
    QString body;
};

// A peer's text is shown as it reads and never read as markup or as a link:
// markup characters escaped where the service reads markup, link forms
// broken with a word joiner, line breaks left out, bytes that are not UTF-8
// replaced, and no more than the first 120 characters, with an ellipsis.
TEST(NotificationsTest, BodyShowsTheStartOfTheTextAsPlainText) {
    const QString joiner(QChar(0x2060));
    const QString ellipsis(QChar(0x2026));
    const std::string longText = std::string(118, 'a') + "bcdef";
    const std::string longEmoji = std::string(119, 'a') + "\xF0\x9F\x98\x80" + "z";
    const BodyCase cases[] = {
        {"plain", "hello", true, QStringLiteral("hello")},
        {"markup", "<b>bold</b> & <a href=\"x\">y</a>", true,
         QStringLiteral("&lt;b&gt;bold&lt;/b&gt; &amp; &lt;a href=&quot;x&quot;&gt;y&lt;/a&gt;")},
        {"markupToAServiceThatReadsNone", "<b>a</b> & b", false, QStringLiteral("<b>a</b> & b")},
        {"links", "see https://example.org or WWW.example.org", true,
         "see https:" + joiner + "//example.org or W" + joiner + "WW.example.org"},
        {"lineBreaks", "one\r\ntwo\nthree", true, QStringLiteral("onetwothree")},
        {"invalidUtf8",
         "a\xFF"
         "b",
         true, QStringLiteral("a\uFFFDb")},
        {"exactly120", std::string(120, 'x'), true, QString(120, QLatin1Char('x'))},
        {"cut", longText, true, QString(118, QLatin1Char('a')) + "bc" + ellipsis},
        {"cutBeforeAPairItWouldSplit", longEmoji, true, QString(119, QLatin1Char('a')) + ellipsis},
        {"cutThenEscaped", std::string(119, 'a') + "<>", true,
         QString(119, QLatin1Char('a')) + "&lt;" + ellipsis},
        {"largest", std::string(4095, '<'), true, QStringLiteral("&lt;").repeated(120) + ellipsis},
    };
    for (const BodyCase& c : cases) {
        EXPECT_EQ(Notifications::Body(c.text, c.markup), c.body) << c.name;
    }
}

}  // namespace
