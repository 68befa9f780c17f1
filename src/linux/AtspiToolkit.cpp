#include "linux/AtspiRef.h"

#include "linux/AtspiToolkit.h"

namespace vesk {

AtspiToolkit AtspiToolkit::of(AtspiAccessible* object) {
    GError* error = nullptr;
    AtspiRef<AtspiAccessible> application(atspi_accessible_get_application(object, &error));
    if (failed(error) || !application)
        return {};
    const QString name =
        takeString(atspi_accessible_get_toolkit_name(application.get(), &error)).toLower();
    if (failed(error))
        return {};
    if (name == QLatin1String("qt"))
        return {OffsetUnit::utf16, Length::utf16};
    if (name == QLatin1String("gtk"))
        return {OffsetUnit::codePoints, Length::bytes};
    return {};
}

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
