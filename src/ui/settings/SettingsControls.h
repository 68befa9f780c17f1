#pragma once

#include <QString>

class QCheckBox;
class QLabel;
class QWidget;

namespace vesk {

class Prefs;

// The small pieces every section of the Settings pane is made of.
namespace SettingsControls {

// A check box bound to a Boolean preference: checking it writes the preference at once (also
// through the accessibility "Toggle" action, which does not click), and it follows the
// preference when it changes elsewhere.
QCheckBox* toggle(const QString& text, Prefs& prefs, bool (Prefs::*get)() const,
                  void (Prefs::*set)(bool), void (Prefs::*changed)(), QWidget* parent);

// An explanatory line: small secondary text that wraps.
QLabel* note(const QString& text, QWidget* parent);

// A folder as a person writes it: "~/.local/share/Vesk" inside the home folder.
QString homeRelative(const QString& folder);

} // namespace SettingsControls

} // namespace vesk
