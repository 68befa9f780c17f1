#include "app/LoggingDictationWindows.h"

#include "app/AppLog.h"
#include "state/Prefs.h"

namespace vesk {

void LoggingDictationWindows::onBarVisibilityChange(bool visible) {
    // The bar stays up when the user keeps it always shown.
    const bool shown = visible || prefs_.showBarAlways();
    qCDebug(lcApp) << (shown ? "floating bar: shown" : "floating bar: hidden");
}

void LoggingDictationWindows::showHubOnHome() {
    qCInfo(lcApp) << "The Hub window would open on Home now (Vesk has no windows yet).";
}

} // namespace vesk
