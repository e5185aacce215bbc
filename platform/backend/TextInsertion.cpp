/*
 * Writes formatted runs or plain text into a document through the caller's cursor.
 */
#include "platform/backend/TextInsertion.h"

#include <QColor>
#include <QFont>
#include <QString>
#include <QTextCharFormat>
#include <QTextCursor>

#include "platform/backend/Utf8.h"

namespace {

QTextCharFormat FormatOf(const RtfRun& run) {
    QTextCharFormat format;
    format.setFontWeight(run.bold ? QFont::Bold : QFont::Normal);
    // Without a colour no foreground is set, and the text follows the view's default.
    if (run.colour) {
        format.setForeground(QColor(run.colour->red, run.colour->green, run.colour->blue));
    }
    return format;
}

}  // namespace

void InsertParagraphs(QTextCursor& cursor, const std::vector<RtfParagraph>& paragraphs) {
    bool first = true;
    for (const RtfParagraph& paragraph : paragraphs) {
        // Breaks go between paragraphs: three paragraphs make two, and an empty one still gets its
        // block.
        if (!first) cursor.insertBlock();
        first = false;
        for (const RtfRun& run : paragraph.runs) {
            cursor.insertText(QString::fromUtf8(run.text), FormatOf(run));
        }
    }
}

void InsertPlainText(QTextCursor& cursor, const CString& text) {
    QString decoded = QString::fromUtf8(ToValidUtf8(text));
    // The pair must go first, or "a\r\nb" would end up with two line breaks.
    decoded.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    decoded.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    cursor.insertText(decoded, QTextCharFormat());
}
