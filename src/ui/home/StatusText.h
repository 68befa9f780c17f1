#pragma once

#include <QString>

namespace vesk {

class AppState;
class HotKeyCenter;
class Prefs;

// The two lines of the Home pane's status card, from the state, the settings and the key the
// running hotkeys bound (null: the chosen key).
namespace StatusText {

// Idle, with every permission granted, before the walkthrough was finished (the hotkeys are not
// armed yet).
bool walkthroughPending(const AppState& state, const Prefs& prefs);
// The missing permission while idle, then the unfinished walkthrough, else what the phase means
// ("Ready. Hold Right Alt.", "Listening…", "Writing…", "Inserting…", or the last error).
QString headline(const AppState& state, const Prefs& prefs, const HotKeyCenter* keys = nullptr);
// The status line when it says something the headline does not; otherwise which engine, which
// language, and that Esc cancels.
QString detail(const AppState& state, const Prefs& prefs, const HotKeyCenter* keys = nullptr);

} // namespace StatusText

} // namespace vesk
