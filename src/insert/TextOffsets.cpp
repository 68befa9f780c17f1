/*
 * Converts positions by walking the text from its start, one code point at a time, so the cost
 * grows with the position.
 */
#include "insert/TextOffsets.h"

namespace vesk::TextOffsets {

namespace {

// A surrogate pair is one code point; a lone surrogate counts as one on its own.
bool startsPair(const QString& text, qsizetype i) {
    return text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
}

} // namespace

qsizetype length(const QString& text, OffsetUnit unit) {
    return fromUtf16(text, text.size(), unit);
}

qsizetype fromUtf16(const QString& text, qsizetype position, OffsetUnit unit) {
    if (unit == OffsetUnit::utf16 || position <= 0)
        return position;
    qsizetype points = 0;
    qsizetype i = 0;
    while (i < position && i < text.size()) {
        i += startsPair(text, i) ? 2 : 1;
        ++points;
    }
    // The difference is 0 at a character boundary and the overshoot past the end. For a position
    // in the middle of a pair it is -1, which moves the result to the pair's start.
    return points + (position - i);
}

qsizetype toUtf16(const QString& text, qsizetype position, OffsetUnit unit) {
    if (unit == OffsetUnit::utf16 || position <= 0)
        return position;
    qsizetype i = 0;
    qsizetype points = 0;
    while (points < position && i < text.size()) {
        i += startsPair(text, i) ? 2 : 1;
        ++points;
    }
    // In a text of one emoji, position 3 gives 2 + (3 - 1) = 4.
    return i + (position - points);
}

} // namespace vesk::TextOffsets
