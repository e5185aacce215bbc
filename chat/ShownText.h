#pragma once

#include <QByteArrayView>
#include <QString>

// What a transcript shows of a message's bytes: the text they spell in
// UTF-8, each ill-formed sequence shown as U+FFFD REPLACEMENT CHARACTER.
// Each line break (LF, CR LF, CR, and the Unicode ones) becomes a line
// separator, a break within the entry's one paragraph. Other control
// characters are never shown raw: a tab stays, C0 controls and DEL show as
// their visible pictures (U+2400 to U+2421), C1 controls as U+FFFD.
QString ShownText(QByteArrayView bytes);
