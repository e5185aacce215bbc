#pragma once

#include <QByteArrayView>
#include <QString>

// What a transcript shows of a message's bytes: the text they spell in
// UTF-8, each ill-formed sequence shown as U+FFFD REPLACEMENT CHARACTER,
// with its line breaks (carriage returns and line feeds) left out, so that
// every entry's text stays one paragraph.
QString ShownText(QByteArrayView bytes);
