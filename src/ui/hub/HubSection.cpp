/*
 * Maps each Hub section to its stored string and its translated title, and a stored string back to
 * a section.
 */
#include "ui/hub/HubSection.h"

#include <QCoreApplication>

namespace vesk::HubSections {

// Preferences hold these strings, so they stay untranslated; after a renaming, fromRawValue no
// longer recognises values already stored.
QString rawValue(HubSection section) {
    switch (section) {
    case HubSection::home:
        return QStringLiteral("home");
    case HubSection::dictionary:
        return QStringLiteral("dictionary");
    case HubSection::settings:
        return QStringLiteral("settings");
    }
    return QString();
}

std::optional<HubSection> fromRawValue(const QString& value) {
    // Searching through rawValue keeps the two directions in step, but finds only sections listed
    // in the array.
    for (const HubSection section : all)
        if (rawValue(section) == value)
            return section;
    return std::nullopt;
}

QString title(HubSection section) {
    switch (section) {
    case HubSection::home:
        return QCoreApplication::translate("HubSection", "Home");
    case HubSection::dictionary:
        return QCoreApplication::translate("HubSection", "Dictionary");
    case HubSection::settings:
        return QCoreApplication::translate("HubSection", "Settings");
    }
    return QString();
}

} // namespace vesk::HubSections
