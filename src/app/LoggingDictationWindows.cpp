#include "app/LoggingDictationWindows.h"

#include "app/AppLog.h"
#include "state/Prefs.h"
#include "ui/hub/HubSection.h"

namespace vesk {

void LoggingDictationWindows::onBarVisibilityChange(bool visible) {
    // The bar stays up when the user keeps it always shown.
    const bool shown = visible || prefs_.showBarAlways();
    qCDebug(lcApp) << (shown ? "floating bar: shown" : "floating bar: hidden");
}

void LoggingDictationWindows::showHubOnHome() {
    hub_.show(HubSection::home);
}

} // namespace vesk
