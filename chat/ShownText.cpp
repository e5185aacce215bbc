#include "chat/ShownText.h"

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// The number of bytes a sequence with this lead byte has, or 0 for a byte
// that cannot start one.
int SequenceLength(unsigned char lead) {
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

// The second byte's range depends on the lead byte: it excludes overlong
// forms, surrogates and values above U+10FFFF.
bool IsValidSecond(unsigned char lead, unsigned char second) {
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
    return second >= low && second <= high;
}

bool IsContinuation(unsigned char byte) {
    return byte >= 0x80 && byte <= 0xBF;
}

// The length of the well-formed prefix of the sequence at the start of rest:
// the whole sequence when it is complete, else the part that is ill-formed.
size_t ValidPrefix(std::string_view rest, int length) {
    const auto lead = static_cast<unsigned char>(rest[0]);
    size_t taken = 1;
    while (taken < static_cast<size_t>(length) && taken < rest.size()) {
        const auto next = static_cast<unsigned char>(rest[taken]);
        const bool ok = taken == 1 ? IsValidSecond(lead, next) : IsContinuation(next);
        if (!ok) break;
        ++taken;
    }
    return taken;
}

}  // namespace

std::string ToValidUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    size_t at = 0;
    while (at < bytes.size()) {
        const int length = SequenceLength(static_cast<unsigned char>(bytes[at]));
        if (length == 0) {
            out += kReplacement;
            ++at;
            continue;
        }
        const size_t taken = ValidPrefix(bytes.substr(at), length);
        if (taken == static_cast<size_t>(length)) {
            out += bytes.substr(at, taken);
        } else {
            out += kReplacement;
        }
        at += taken;
    }
    return out;
}

QString ShownText(std::string_view bytes) {
    QString text = QString::fromStdString(ToValidUtf8(bytes));
    text.remove(QLatin1Char('\r'));
    text.remove(QLatin1Char('\n'));
    return text;
}
