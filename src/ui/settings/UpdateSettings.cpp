/*
 * Shows the state of updates and lets the user check for them, start an install and set the two
 * automatic options. The check boxes write through to the UpdateStatus, and both buttons lead to
 * check(). refresh() redraws everything that depends on the state; it runs at the end of
 * construction, after a toggle, when the status reports a change and when the widget is shown.
 */
#include "ui/settings/UpdateSettings.h"

#include "platform/UpdateStatus.h"
#include "ui/settings/SettingsControls.h"
#include "ui/settings/SettingsLists.h"
#include "ui/style/Style.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace vesk {

// `updates` is kept by reference and used by every later handler, so it must outlive this widget.
// The texts start empty where refresh() fills them in.
UpdateSettings::UpdateSettings(UpdateStatus& updates, QWidget* parent)
    : QWidget(parent), updates_(updates), waitingRow_(new QWidget(this)),
      waiting_(Style::label(QString(), 12, QFont::DemiBold, Style::Tone::primary, waitingRow_)),
      install_(Style::button(tr("Install"), waitingRow_)),
      automatic_(new QCheckBox(tr("Check for updates automatically"), this)),
      silent_(new QCheckBox(tr("Install them in the background"), this)),
      checkNow_(Style::button(tr("Check now"), this)),
      subtitle_(SettingsControls::note(QString(), this)),
      explanation_(SettingsControls::note(QString(), this)) {
    // The waiting line is a widget of its own, not just a layout, so that its label and button can
    // be shown and hidden together.
    auto* waitingLine = new QHBoxLayout(waitingRow_);
    waitingLine->setContentsMargins(0, 0, 0, 0);
    waitingLine->setSpacing(8);
    waitingLine->addWidget(waiting_, 1);
    waitingLine->addWidget(install_);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(waitingRow_);
    column->addWidget(automatic_);
    column->addWidget(silent_);
    auto* checkRow = new QHBoxLayout;
    checkRow->setSpacing(10);
    checkRow->addWidget(checkNow_);
    checkRow->addWidget(subtitle_, 1);
    column->addLayout(checkRow);
    column->addWidget(explanation_);
    for (QCheckBox* box : {automatic_, silent_})
        box->setFont(Style::font(13));

    // The two settings are read once, when the section is made, and written through.
    automatic_->setChecked(updates_.automaticChecks());
    silent_->setChecked(updates_.automaticDownloads());
    // Connected after the boxes have their starting values, so filling them in writes nothing
    // back.
    connect(automatic_, &QCheckBox::toggled, this, [this](bool on) {
        updates_.setAutomaticChecks(on);
        // The state of this box decides whether silent_ can be changed.
        refresh();
    });
    connect(silent_, &QCheckBox::toggled, this, [this](bool on) {
        updates_.setAutomaticDownloads(on);
        // The state of this box picks the explanation text.
        refresh();
    });
    connect(install_, &QPushButton::clicked, this, &UpdateSettings::check);
    connect(checkNow_, &QPushButton::clicked, this, &UpdateSettings::check);
    connect(&updates_, &UpdateStatus::changed, this, &UpdateSettings::refresh);
    refresh();
}

// No timer runs here, so the age in the subtitle moves on only when refresh() is called.
void UpdateSettings::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // "Checked 5 minutes ago" ages while the window is hidden.
    refresh();
}

// Install and Check now do the same thing: the window is brought forward, then the status object
// is asked to check. Nothing is installed from here directly.
void UpdateSettings::check() {
    if (QWidget* top = window()) {
        top->raise();
        top->activateWindow();
    }
    updates_.checkForUpdates();
}

// Reads the status and the boxes and changes only what is displayed. It neither toggles a box nor
// writes a setting, so it can answer the changed signal without setting off another round.
void UpdateSettings::refresh() {
    const std::optional<QString> waiting = updates_.waitingVersion();
    // With no version waiting the row is hidden, and its old text may stay as it is.
    waitingRow_->setVisible(waiting.has_value());
    if (waiting)
        waiting_->setText(tr("Vesk %1 is ready to install.").arg(*waiting));

    // Off, the background setting keeps its value but cannot be changed.
    silent_->setEnabled(automatic_->isChecked());
    checkNow_->setEnabled(updates_.canCheck());

    const QString version = updates_.currentVersion();
    const std::optional<QDateTime> last = updates_.lastCheck();
    // Both values go in with a single arg() call, so a percent sign in the version is not taken
    // for a marker. A last check 300 seconds back reads "Checked 5 minutes ago."
    subtitle_->setText(
        last ? tr("Vesk %1. Checked %2.")
                   .arg(version, SettingsLists::ago(*last, QDateTime::currentDateTime()))
             : tr("Vesk %1. Not checked yet.").arg(version));
    explanation_->setText(
        silent_->isChecked()
            ? tr("Vesk downloads updates quietly and offers them the next time it starts; "
                 "installing asks for the administrator's password. They are signed: Vesk "
                 "refuses anything not signed by the same key as the version you already trust.")
            : tr("Vesk marks its tray icon when an update is waiting, and never opens a window "
                 "while you are working. Updates are signed: Vesk refuses anything not signed by "
                 "the same key as the version you already trust."));
}

} // namespace vesk
