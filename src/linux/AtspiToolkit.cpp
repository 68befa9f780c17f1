/*
 * Picks offset and length units from the toolkit name an object reports, then measures text in the
 * chosen length unit.
 */
#include "linux/AtspiToolkit.h"

#include "linux/AtspiAccessible.h"

namespace vesk {

AtspiToolkit AtspiToolkit::of(AtspiAccessible& object) {
    const QString name = object.toolkitName().toLower();
    if (name == QLatin1String("qt"))
        return {OffsetUnit::utf16, Length::utf16};
    if (name == QLatin1String("gtk"))
        return {OffsetUnit::codePoints, Length::bytes};
    return {};
}

// An "é" followed by one emoji gives 6 as bytes, 3 as utf16 and 2 as codePoints.
int AtspiToolkit::lengthOf(const QString& text) const {
    switch (length) {
    case Length::bytes:
        return int(text.toUtf8().size());
    case Length::utf16:
        return int(text.size());
    case Length::codePoints:
        break;
    }
    return int(TextOffsets::length(text, OffsetUnit::codePoints));
}

} // namespace vesk
