#pragma once

#include <QString>

namespace vesk {

class AppState;
class Prefs;

// The two lines of the Home pane's status card, from the state and the settings.
namespace StatusText {

// The missing permission while idle, else what the phase means ("Ready. Hold Right Alt.",
// "Listening…", "Writing…", "Inserting…", or the last error).
QString headline(const AppState& state, const Prefs& prefs);
// The status line when it says something the headline does not; otherwise which engine, which
// language, and that Esc cancels.
QString detail(const AppState& state, const Prefs& prefs);

} // namespace StatusText

} // namespace vesk
