/*
 * Keeps the Hub's current section in step with its stored preference and announces real changes.
 */
#include "ui/hub/HubSelection.h"

#include "state/Prefs.h"

namespace vesk {

HubSelection::HubSelection(Prefs& prefs, QObject* parent) : QObject(parent), prefs_(prefs) {
}

void HubSelection::setSection(HubSection section) {
    prefs_.setHubSection(HubSections::rawValue(section));
    // Choosing the shown section again is stored but not announced, which also ends the loop
    // through the sidebar's buttons.
    if (section_ == section)
        return;
    section_ = section;
    emit sectionChanged(section);
}

HubSection HubSelection::resolve(std::optional<HubSection> requested, const QString& stored) {
    if (requested)
        return *requested;
    return HubSections::fromRawValue(stored).value_or(HubSection::home);
}

} // namespace vesk
