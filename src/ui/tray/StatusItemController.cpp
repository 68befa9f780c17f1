/*
 * Turns the dictation state, the preferences and the update status into a tray icon, a tooltip and
 * a menu. State signals run apply(), which stores the tint and tooltip and then has refreshIcon()
 * draw the icon; update changes go straight to refreshIcon(). The results are kept in members
 * whether or not a tray item exists, so install() can come at any time after construction and
 * copies what is current. The menu takes a separate path: refreshMenu() reads its sources again
 * whenever the menu is about to open, and clicks write to the state or preferences or call the
 * collaborators.
 */
#include "ui/tray/StatusItemController.h"

#include "platform/UpdateStatus.h"
#include "state/AppState.h"
#include "state/Prefs.h"
#include "stt/Languages.h"
#include "ui/brand/Brand.h"
#include "ui/hub/HubSection.h"
#include "ui/tray/StatusMenuActions.h"

#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QSystemTrayIcon>

namespace vesk {

StatusItemController::StatusItemController(AppState& state, Prefs& prefs, HubOpener& hub,
                                           UpdateStatus& updates, StatusMenuActions& actions,
                                           QObject* parent)
    : QObject(parent), state_(state), prefs_(prefs), hub_(hub), updates_(updates),
      actions_(actions) {
    makeMenu();
    // The permissions only trigger a refresh: the look reads them from the state.
    for (auto signal :
         {&AppState::phaseChanged, &AppState::lastErrorChanged, &AppState::micGrantedChanged,
          &AppState::accessibilityGrantedChanged, &AppState::speechGrantedChanged})
        connect(&state_, signal, this, &StatusItemController::apply);
    // A waiting version affects only the dot here, so tint and tooltip are left alone; the menu's
    // update entry catches up when it next opens.
    connect(&updates_, &UpdateStatus::changed, this, &StatusItemController::refreshIcon);
    apply();
}

// Defined here because the header only forward-declares QSystemTrayIcon, and the unique_ptr needs
// the complete type to delete it.
StatusItemController::~StatusItemController() = default;

void StatusItemController::makeMenu() {
    menu_.addAction(tr("Open Hub"), this, [this] { hub_.show(); });
    menu_.addAction(tr("Paste last transcript"), this, [this] { actions_.pasteLastTranscript(); });
    showBar_ = menu_.addAction(tr("Show bar"), this, &StatusItemController::toggleBar);
    showBar_->setCheckable(true);
    menu_.addSeparator();
    menu_.addAction(tr("Dictionary…"), this, [this] { hub_.show(HubSection::dictionary); });
    menu_.addAction(tr("Settings…"), this, [this] { hub_.show(HubSection::settings); });
    menu_.addSeparator();
    // A disabled action serves as the caption of the three choices below it.
    QAction* heading = menu_.addAction(tr("Double-hold writes"));
    heading->setEnabled(false);
    followSettings_ =
        menu_.addAction(QString(), this, [this] { pickOutput(Output::followSettings); });
    languageA_ = menu_.addAction(QString(), this, [this] { pickOutput(Output::languageA); });
    languageB_ = menu_.addAction(QString(), this, [this] { pickOutput(Output::languageB); });
    // No action group makes these exclusive: a click flips only its own check mark, and
    // refreshMenu() sets all three from the session pin before the next opening.
    for (QAction* output : {followSettings_, languageA_, languageB_})
        output->setCheckable(true);
    menu_.addSeparator();
    checkForUpdates_ =
        menu_.addAction(tr("Check for Updates…"), this, [this] { updates_.checkForUpdates(); });
    menu_.addSeparator();
    QAction* quit = menu_.addAction(tr("Quit Vesk"), this, [this] { actions_.quit(); });
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    connect(&menu_, &QMenu::aboutToShow, this, &StatusItemController::refreshMenu);
    // A menu that is never opened still shows sensible titles (the tray may read it at once).
    refreshMenu();
}

void StatusItemController::install() {
    if (tray_)
        return;
    tray_ = std::make_unique<QSystemTrayIcon>();
    // The tray icon does not take ownership of the menu. menu_ is declared before tray_, so the
    // icon is destroyed first and never points to a dead menu.
    tray_->setContextMenu(&menu_);
    tray_->setIcon(icon_);
    tray_->setToolTip(toolTip_);
    // A left click on the item opens the Hub, as most trays expect; the menu is on the right.
    connect(tray_.get(), &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                if (reason == QSystemTrayIcon::Trigger)
                    hub_.show();
            });
    tray_->show();
}

// A missing permission counts only while idle; during dictation the phase decides the look. For
// example, idle with a missing permission gives the danger colour and that permission's text,
// while recording with the same one missing gives accentB and "Vesk is listening".
StatusItemController::Look
StatusItemController::lookFor(Phase phase, const std::optional<QString>& missingPermission,
                              const std::optional<QString>& lastError) {
    switch (phase) {
    case Phase::idle:
        if (missingPermission)
            return {Brand::danger(), *missingPermission};
        return {std::nullopt, Brand::tooltip()};
    case Phase::arming:
    case Phase::recording:
        return {Brand::accentB(), tr("Vesk is listening")};
    case Phase::processing:
    case Phase::inserting:
        return {Brand::accentA(), tr("Vesk is writing")};
    case Phase::error:
        return {Brand::danger(), lastError.value_or(tr("Vesk needs attention"))};
    }
    return {std::nullopt, Brand::tooltip()};
}

void StatusItemController::apply() {
    const Look look = lookFor(state_.phase(), state_.missingPermission(), state_.lastError());
    // Must be stored before refreshIcon() runs, which takes the ink from tint_.
    tint_ = look.tint;
    toolTip_ = look.toolTip;
    if (tray_)
        tray_->setToolTip(toolTip_);
    refreshIcon();
}

void StatusItemController::refreshIcon() {
    badge_ = updates_.waitingVersion().has_value();
    // Trays on Linux draw the image as it is: the glyph takes the panel's ink unless a phase
    // colours it.
    const QColor ink = tint_.value_or(Brand::glyphInk(QApplication::palette()));
    icon_ = Brand::statusIcon(ink, badge_);
    if (tray_)
        tray_->setIcon(icon_);
}

void StatusItemController::setBarKeptShown(bool kept) {
    barKeptShown_ = kept;
    refreshMenu();
}

void StatusItemController::refreshMenu() {
    // What the bar does, not only what was chosen: kept shown, it is shown.
    showBar_->setChecked(prefs_.showBarAlways() || barKeptShown_);
    showBar_->setEnabled(!barKeptShown_);

    // At most one language is pinned, held as its code. With the pair "en" and "es" and the pin
    // "es", only languageB_ is checked; a pin matching neither side leaves all three unchecked.
    const std::optional<QString> pin = state_.sessionPin();
    auto title = [](const QString& code) {
        return QStringLiteral("%1 (%2)").arg(Languages::displayName(code), code.toUpper());
    };
    followSettings_->setText(tr("Follow Settings"));
    followSettings_->setChecked(!pin.has_value());
    languageA_->setText(title(prefs_.pairA()));
    languageA_->setChecked(pin.has_value() && *pin == prefs_.pairA());
    languageB_->setText(title(prefs_.pairB()));
    languageB_->setChecked(pin.has_value() && *pin == prefs_.pairB());

    checkForUpdates_->setEnabled(updates_.canCheck());
    const std::optional<QString> waiting = updates_.waitingVersion();
    checkForUpdates_->setText(waiting ? tr("Update to %1…").arg(*waiting)
                                      : tr("Check for Updates…"));
}

// Pins the code the side has at this moment, not the side itself, so a later change of the pair is
// not followed from here.
void StatusItemController::pickOutput(Output output) {
    switch (output) {
    case Output::followSettings:
        state_.setSessionPin(std::nullopt);
        break;
    case Output::languageA:
        state_.setSessionPin(prefs_.pairA());
        break;
    case Output::languageB:
        state_.setSessionPin(prefs_.pairB());
        break;
    }
}

void StatusItemController::toggleBar() {
    // The floating bar follows the preference: it shows at once when turned on, and hides at
    // once when turned off (until the next dictation).
    prefs_.setShowBarAlways(!prefs_.showBarAlways());
    // Qt has already flipped the check mark by the time this slot runs; setting it from the
    // preference keeps the two in agreement.
    showBar_->setChecked(prefs_.showBarAlways() || barKeptShown_);
}

} // namespace vesk
