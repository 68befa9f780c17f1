#pragma once

#include "insert/TextOffsets.h"

#include <QString>

namespace vesk {

class AtspiAccessible;

// How the toolkit behind an accessible text object counts its positions and the length of
// text to insert. GTK counts positions in characters and the length in UTF-8 bytes (a shorter
// length cuts the text). Qt counts both in UTF-16 units, and the length must be exact: a longer
// one pads the text with garbage, a shorter or a missing one cuts it. Others follow the
// interface's definition: characters for both.
struct AtspiToolkit {
    enum class Length { bytes, utf16, codePoints };
    OffsetUnit unit = OffsetUnit::codePoints;
    Length length = Length::codePoints;

    // The toolkit of the application `object` belongs to.
    static AtspiToolkit of(AtspiAccessible& object);
    // The length to pass when inserting `text`.
    int lengthOf(const QString& text) const;
};

} // namespace vesk
