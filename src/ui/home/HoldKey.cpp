/*
 * Takes the title from the running hotkeys, or from the settings when there are none, and infers
 * bound by comparing both.
 */
#include "ui/home/HoldKey.h"

#include "hotkey/HotKeyCenter.h"
#include "state/Prefs.h"

namespace vesk {

HoldKey HoldKey::of(const Prefs& prefs, const HotKeyCenter* keys) {
    const QString chosen = prefs.hotKey().shortTitle();
    if (!keys)
        return {chosen, false, false};
    const QString title = keys->keyTitle(prefs.hotKey());
    return {title, keys->holdToggles(), title != chosen};
}

} // namespace vesk
