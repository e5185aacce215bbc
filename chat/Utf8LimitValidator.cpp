/*
 * Edits the proposed text in place instead of rejecting it, so validation ends in Acceptable on
 * both paths. Line breaks are folded first, because the byte count and the comparison must see the
 * text that will be kept. Text over the limit is compared with the last accepted text to find the
 * insertion, and only that part is shortened. Both paths store their result as the text the next
 * change is compared with.
 */
#include "chat/Utf8LimitValidator.h"

#include <algorithm>

namespace {

qsizetype CommonPrefix(QStringView a, QStringView b) {
    const auto mismatch = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
    return mismatch.first - a.begin();
}

qsizetype CommonSuffix(QStringView a, QStringView b) {
    const auto mismatch = std::mismatch(a.rbegin(), a.rend(), b.rbegin(), b.rend());
    return mismatch.first - a.rbegin();
}

// The length of the character that starts at index: a surrogate pair is one.
qsizetype CharacterLength(QStringView text, qsizetype index) {
    const bool pair = text[index].isHighSurrogate() && index + 1 < text.size() &&
                      text[index + 1].isLowSurrogate();
    return pair ? 2 : 1;
}

// How much of the start of inserted fits into budget bytes, in whole characters.
qsizetype FittingLength(QStringView inserted, qsizetype budget) {
    qsizetype taken = 0;
    while (taken < inserted.size()) {
        const qsizetype length = CharacterLength(inserted, taken);
        const qsizetype cost = inserted.mid(taken, length).toUtf8().size();
        // Stops at the first character that does not fit, even if a later one would. A negative
        // budget takes nothing.
        if (cost > budget) break;
        budget -= cost;
        taken += length;
    }
    return taken;
}

bool IsLineBreak(QChar character) {
    return character == u'\n' || character == u'\r' || character == QChar(0x85) ||
           character == QChar::LineSeparator || character == QChar::ParagraphSeparator;
}

// Every line break becomes one space; a CR LF pair is one break.
void FoldLineBreaks(QString& input, int& pos) {
    for (qsizetype i = 0; i < input.size(); ++i) {
        if (!IsLineBreak(input[i])) continue;
        if (input[i] == u'\r' && i + 1 < input.size() && input[i + 1] == u'\n') {
            input.remove(i + 1, 1);
            // A cursor between CR and LF stays put, as it already stands just after the new space.
            if (pos > i + 1) --pos;
        }
        input[i] = u' ';
    }
}

}  // namespace

Utf8LimitValidator::Utf8LimitValidator(int limit, const QString& current, QObject* parent)
    : QValidator(parent), m_limit(limit), m_accepted(current) {}

// The inserted part is what lies between the text's unchanged start and end.
QValidator::State Utf8LimitValidator::validate(QString& input, int& pos) const {
    FoldLineBreaks(input, pos);
    const qsizetype size = input.toUtf8().size();
    // Text already over the limit can still be edited, as long as its byte count does not grow.
    if (size <= m_limit || size <= m_accepted.toUtf8().size()) {
        m_accepted = input;
        return Acceptable;
    }
    qsizetype prefix = CommonPrefix(input, m_accepted);
    // Keeps the two parts from overlapping: for "aa" becoming "aaa" the prefix is 2, so the suffix
    // drops from 2 to 0 and one "a" counts as inserted.
    qsizetype suffix = std::min(CommonSuffix(input, m_accepted),
                                std::min(input.size(), m_accepted.size()) - prefix);
    // Two different pairs can share one half, so a boundary inside a pair moves outward to leave
    // the pair whole.
    if (prefix > 0 && input[prefix - 1].isHighSurrogate()) --prefix;
    if (suffix > 0 && input[input.size() - suffix].isLowSurrogate()) --suffix;
    const QStringView head = QStringView(input).left(prefix);
    const QStringView tail = QStringView(input).right(suffix);
    const QStringView inserted = QStringView(input).mid(prefix, input.size() - prefix - suffix);
    // With limit 10, "xéz" pasted into the middle of "abcdefgh" has 2 bytes to use: "x" takes 1,
    // "é" needs 2, so only "x" stays and the cursor lands at 5.
    const qsizetype fitting =
        FittingLength(inserted, m_limit - head.toUtf8().size() - tail.toUtf8().size());
    // Built separately because the three views still point into input.
    QString cut;
    cut.append(head).append(inserted.left(fitting)).append(tail);
    input = cut;
    pos = static_cast<int>(prefix + fitting);
    m_accepted = input;
    emit Cut();
    return Acceptable;
}
