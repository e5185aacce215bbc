#pragma once

#include <QString>
#include <string>
#include <string_view>

// Returns the bytes as valid UTF-8: every well-formed sequence is kept and
// every maximal ill-formed subpart (a stray continuation byte, a truncated
// sequence, an overlong form, a surrogate or a value above U+10FFFF) becomes
// one U+FFFD REPLACEMENT CHARACTER.
std::string ToValidUtf8(std::string_view bytes);

// What a transcript shows of a message's bytes: the valid UTF-8 text with
// its line breaks (carriage returns and line feeds) left out, so that every
// entry's text stays one paragraph.
QString ShownText(std::string_view bytes);
