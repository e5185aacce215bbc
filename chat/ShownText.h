#pragma once

#include <QByteArrayView>
#include <QString>

// What a transcript shows of a message's bytes: the text they hold as UTF-8,
// each byte of an ill-formed sequence (a stray continuation byte, a
// truncated sequence, an overlong form, a surrogate or a value above
// U+10FFFF) shown as U+FFFD REPLACEMENT CHARACTER, with the line breaks
// (carriage returns and line feeds) left out, so that every entry's text
// stays one paragraph.
QString ShownText(QByteArrayView bytes);
