#include "chat/ShownText.h"

namespace {

bool IsLineBreak(char16_t c) {
    return c == u'\n' || c == u'\r' || c == 0x85 || c == QChar::ParagraphSeparator;
}

QChar Shown(char16_t c) {
    if (c == u'\t') return c;
    if (IsLineBreak(c)) return QChar::LineSeparator;
    if (c < 0x20) return QChar(0x2400 + c);
    if (c == 0x7F) return QChar(0x2421);
    if (c >= 0x80 && c < 0xA0) return QChar::ReplacementCharacter;
    return c;
}

}  // namespace

QString ShownText(QByteArrayView bytes) {
    const QString text = QString::fromUtf8(bytes);
    QString shown;
    shown.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const bool crBeforeLf = text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n';
        if (!crBeforeLf) shown += Shown(text[i].unicode());
    }
    return shown;
}
