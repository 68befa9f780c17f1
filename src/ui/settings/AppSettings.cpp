/*
 * Lays out three preference toggles and two action buttons. Each toggle is tied to its preference
 * by a getter, a setter and a change signal, so this class keeps no copy of the values. The
 * buttons call functions handed in by the owner, either of which may be empty.
 */
#include "ui/settings/AppSettings.h"

#include "state/Prefs.h"
#include "ui/settings/SettingsControls.h"
#include "ui/style/Style.h"

#include <QCheckBox>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace vesk {

AppSettings::AppSettings(const Collaborators& with, QWidget* parent) : QWidget(parent) {
    Prefs& prefs = with.prefs;
    bar_ =
        SettingsControls::toggle(tr("Always show the floating bar"), prefs, &Prefs::showBarAlways,
                                 &Prefs::setShowBarAlways, &Prefs::showBarAlwaysChanged, this);
    sounds_ = SettingsControls::toggle(tr("Play a tick when recording starts and stops"), prefs,
                                       &Prefs::soundsEnabled, &Prefs::setSoundsEnabled,
                                       &Prefs::soundsEnabledChanged, this);
    login_ = SettingsControls::toggle(tr("Launch at login"), prefs, &Prefs::launchAtLogin,
                                      &Prefs::setLaunchAtLogin, &Prefs::launchAtLoginChanged, this);
    walkthrough_ = Style::button(tr("Show permission walkthrough again"), this);
    // The note shows the path in the shortened form from homeRelative(), while the button below
    // works with the full path.
    words_ = SettingsControls::note(tr("Your words stay in %1. Free, unlimited, no account.")
                                        .arg(SettingsControls::homeRelative(with.wordsFolder)),
                                    this);
    folder_ = Style::button(tr("Open folder"), this);
    folder_->setAccessibleDescription(tr("Opens the folder your words stay in"));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(bar_);
    column->addWidget(sounds_);
    column->addWidget(login_);
    auto* walkthroughRow = new QHBoxLayout;
    walkthroughRow->addWidget(walkthrough_);
    walkthroughRow->addStretch();
    column->addLayout(walkthroughRow);
    auto* wordsRow = new QHBoxLayout;
    wordsRow->setSpacing(8);
    wordsRow->addWidget(words_, 1);
    wordsRow->addWidget(folder_, 0, Qt::AlignTop);
    column->addLayout(wordsRow);

    // The function is copied into the lambda because the collaborators arrive by reference and
    // need not live longer than the constructor call.
    connect(walkthrough_, &QPushButton::clicked, this, [show = with.showWalkthrough] {
        if (show)
            show();
    });
    connect(folder_, &QPushButton::clicked, this,
            [folder = with.wordsFolder, open = with.openFolder] {
                // Creates the folder and any missing parents first, so the button also works
                // before anything has been saved there. An existing folder is left as it is.
                QDir().mkpath(folder);
                if (open)
                    open(folder);
            });
}

} // namespace vesk
