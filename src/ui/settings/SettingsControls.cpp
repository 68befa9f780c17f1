#include "ui/settings/SettingsControls.h"

#include "state/Prefs.h"
#include "ui/style/Style.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QSignalBlocker>

namespace vesk::SettingsControls {

// Builds the bound check boxes, small notes and shortened folder names that the settings sections
// share.
QCheckBox* toggle(const QString& text, Prefs& prefs, bool (Prefs::*get)() const,
                  void (Prefs::*set)(bool), void (Prefs::*changed)(), QWidget* parent) {
    auto* box = new QCheckBox(text, parent);
    box->setFont(Style::font(13));
    box->setChecked((prefs.*get)());
    // toggled, not clicked: the accessibility "Toggle" action only toggles.
    QObject::connect(box, &QCheckBox::toggled, &prefs,
                     [&prefs, set](bool on) { (prefs.*set)(on); });
    QObject::connect(&prefs, changed, box, [box, &prefs, get] {
        // Without the blocker, setChecked() would emit toggled and write the value straight back
        // to the preference.
        const QSignalBlocker quiet(box);
        box->setChecked((prefs.*get)());
    });
    return box;
}

QLabel* note(const QString& text, QWidget* parent) {
    return Style::label(text, 11, QFont::Normal, Style::Tone::secondary, parent);
}

QString homeRelative(const QString& folder) {
    const QString home = QDir::homePath();
    // The slash is part of the match: with home "/home/u", "/home/u/x" becomes "~/x", while
    // "/home/u2" and "/home/u" itself stay as they are.
    if (folder.startsWith(home + QLatin1Char('/')))
        return QStringLiteral("~") + folder.mid(home.size());
    return folder;
}

} // namespace vesk::SettingsControls
