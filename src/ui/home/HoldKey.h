#pragma once

#include <QString>

namespace vesk {

class HotKeyCenter;
class Prefs;

// The hold key as the user presses it. Where the desktop binds the key itself (a shortcuts
// portal on Wayland), that key may differ from the one chosen in Settings, and a desktop that
// reports presses only makes the hold a toggle; the windows say what really works.
struct HoldKey {
    QString title;        // "Right Alt", or the key the desktop bound ("F13")
    bool toggles = false; // press to start, press again to finish
    bool bound = false;   // the desktop chose `title`, not Settings

    // From the running hotkeys when there are some, else from the settings.
    static HoldKey of(const Prefs& prefs, const HotKeyCenter* keys);
};

} // namespace vesk
