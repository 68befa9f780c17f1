#pragma once

#include <QString>

namespace vesk {

// What a text object's positions count. QString and the splice count UTF-16 units; the
// accessibility interface of most toolkits counts characters (code points), so an emoji is one
// position there and two here.
enum class OffsetUnit { utf16, codePoints };

namespace TextOffsets {

// The length of `text` in `unit`.
qsizetype length(const QString& text, OffsetUnit unit);

// A UTF-16 position in `text` as a position in `unit`. Positions past the end stay past it by
// the same amount; negative positions are kept as they are.
qsizetype fromUtf16(const QString& text, qsizetype position, OffsetUnit unit);

// A position in `unit` as a UTF-16 position in `text`; the inverse of fromUtf16.
qsizetype toUtf16(const QString& text, qsizetype position, OffsetUnit unit);

} // namespace TextOffsets

} // namespace vesk
