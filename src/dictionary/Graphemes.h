#pragma once

#include <QString>

// Lengths as the user sees them: one grapheme cluster ("é" written as e + accent, a flag, an
// emoji with a skin tone) counts as one character, however many UTF-16 units it takes.
namespace Graphemes {

qsizetype count(const QString& text);

// The first `limit` grapheme clusters of `text` (all of it when it is shorter).
QString prefix(const QString& text, qsizetype limit);

} // namespace Graphemes
