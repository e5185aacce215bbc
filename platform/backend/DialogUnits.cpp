#include "platform/backend/DialogUnits.h"

#include <QFont>
#include <QFontMetrics>
#include <cstdint>
#include <cstdlib>

namespace {

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

}  // namespace

// The average over 52 letters, rounded to the nearest pixel the way the
// window system does it: halve the width per 26 letters, rounding up.
DialogUnits::DialogUnits(int alphabetWidth, int lineHeight)
    : m_charWidth((alphabetWidth / 26 + 1) / 2), m_charHeight(lineHeight) {}

DialogUnits DialogUnits::OfFont(const QFont& font) {
    const QFontMetrics metrics(font);
    return DialogUnits(metrics.horizontalAdvance(QString::fromLatin1(kAlphabet)), metrics.height());
}

int DialogUnits::ToPixelsX(int units) const {
    return MulDiv(units, m_charWidth, 4);
}

int DialogUnits::ToPixelsY(int units) const {
    return MulDiv(units, m_charHeight, 8);
}

int MulDiv(int number, int numerator, int denominator) {
    if (denominator == 0) return -1;
    const std::int64_t product = static_cast<std::int64_t>(number) * numerator;
    const std::int64_t divisor = std::abs(static_cast<std::int64_t>(denominator));
    const std::int64_t rounded = (std::abs(product) + divisor / 2) / divisor;
    return static_cast<int>((product < 0) != (denominator < 0) ? -rounded : rounded);
}
