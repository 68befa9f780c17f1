#pragma once

#include <QString>

// Lengths as the user sees them: one grapheme cluster ("é" written as e + accent, a flag, an
// emoji with a skin tone) counts as one character, however many UTF-16 units it takes.
namespace vesk::Graphemes {

qsizetype count(const QString& text);

// True when every UTF-16 unit of `text` is a character of its own (nothing from U+0300 on, no
// carriage return): the common case, which needs no Unicode segmentation.
bool isOneUnitPerCharacter(QStringView text);

// Whether `text` has more than `limit` grapheme clusters; stops counting once past it.
bool longerThan(const QString& text, qsizetype limit);

// The first `limit` grapheme clusters of `text` (all of it when it is shorter).
QString prefix(const QString& text, qsizetype limit);

} // namespace vesk::Graphemes
