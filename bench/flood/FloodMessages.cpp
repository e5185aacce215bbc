/*
 * Builds numbered messages of fixed width and reads the number back, so that a shown text can be
 * matched to its place.
 */
#include "bench/flood/FloodMessages.h"

#include <cstdio>

namespace {

constexpr char kPrefix[] = "flood ";
constexpr size_t kDigits = 6;

}  // namespace

std::string FloodText(int number) {
    char text[32];
    // The width pads but never cuts: 1000000 gives seven digits, which FloodNumber rejects by
    // length.
    std::snprintf(text, sizeof text, "%s%06d", kPrefix, number);
    return text;
}

std::string FloodBytes(int count) {
    std::string bytes;
    for (int number = 0; number < count; ++number) {
        bytes += FloodText(number);
        bytes += '\0';
    }
    return bytes;
}

int FloodNumber(const std::string& text) {
    const std::string prefix(kPrefix);
    // "flood 000042" has 6 + 6 characters and gives 42; "flood 42" gives -1.
    if (text.size() != prefix.size() + kDigits || !text.starts_with(prefix)) return -1;
    int number = 0;
    for (size_t i = prefix.size(); i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return -1;
        number = number * 10 + (text[i] - '0');
    }
    return number;
}
