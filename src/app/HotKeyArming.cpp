#include "app/HotKeyArming.h"

#include "app/AppLog.h"
#include "app/DictationController.h"
#include "hotkey/HotKeyCenter.h"
#include "state/AppState.h"
#include "state/Prefs.h"

namespace vesk {

HotKeyArming::HotKeyArming(HotKeyCenter& hotKeys, DictationController& controller, AppState& state,
                           Prefs& prefs, Scheduler& scheduler, QObject* parent)
    : QObject(parent), hotKeys_(hotKeys), controller_(controller), state_(state), prefs_(prefs),
      scheduler_(scheduler) {
    followHotKeyPrefs();
    connect(&prefs_, &Prefs::hotKeyChanged, this, &HotKeyArming::followHotKeyPrefs);
    connect(&prefs_, &Prefs::handsFreeKeyChanged, this, &HotKeyArming::followHotKeyPrefs);
    // Only the controller is captured, and it is the context: the connection ends with it.
    connect(&hotKeys_, &HotKeyCenter::pressed, &controller_,
            [controller = &controller_](HotKeyRole role, HotKeyRhythm rhythm) {
                controller->handlePress(role, rhythm);
            });
    connect(&hotKeys_, &HotKeyCenter::released, &controller_, &DictationController::handleRelease);
    connect(&hotKeys_, &HotKeyCenter::escapePressed, &controller_,
            &DictationController::escapePressed);
    connect(&hotKeys_, &HotKeyCenter::keyBindingChanged, this, &HotKeyArming::followKeyBinding);
    // Keys that reach Vesk another way (the desktop's own bindings) count as the grant has it.
    connect(&state_, &AppState::accessibilityGrantedChanged, this, &HotKeyArming::followKeyBinding);
}

HotKeyArming::~HotKeyArming() {
    shutdown();
}

// A changed key starts from a clean slate: no key counts as down, no tap is remembered.
void HotKeyArming::followHotKeyPrefs() {
    // Besides preference changes, this runs before every start attempt, so each attempt uses the
    // current keys and drops any half-finished press.
    hotKeys_.setHoldKey(prefs_.hotKey());
    hotKeys_.setHandsFreeKey(prefs_.handsFreeKey());
    hotKeys_.setHoldDown(false);
    hotKeys_.setHandsFreeDown(false);
    hotKeys_.resetRhythm();
}

bool HotKeyArming::startListeningForHotKeys() {
    followHotKeyPrefs();
    return hotKeys_.start();
}

QString HotKeyArming::readyStatus() const {
    // Where the desktop reports no key releases, letting go cannot end a dictation, so the user is
    // told to press twice instead of to hold.
    if (hotKeys_.holdToggles())
        return tr("Ready. Press %1 to start, and again to finish.").arg(hotKeys_.holdKeyTitle());
    return tr("Ready. Hold %1.").arg(hotKeys_.holdKeyTitle());
}

void HotKeyArming::suggestBinding(const QString& desktop) {
    bindDesktop_ = desktop;
}

QString HotKeyArming::unwatchedStatus() const {
    if (bindDesktop_.isEmpty())
        return AppState::grantAccessibilityMessage();
    return tr("Bind a key to dictate: run “vesk --bind %1”.").arg(bindDesktop_);
}

// For the log: how the desktop's key source (a portal) binds the keys.
QString HotKeyArming::bindingDescription() const {
    if (!hotKeys_.sourceProblem().isEmpty())
        return QStringLiteral("the desktop binds no key for Vesk (%1)")
            .arg(hotKeys_.sourceProblem());
    QString line = hotKeys_.holdToggles()
                       ? QStringLiteral("%1 toggles dictation: the desktop reports no key "
                                        "releases, so a press starts and the next one finishes")
                             .arg(hotKeys_.holdKeyTitle())
                       : QStringLiteral("hold %1 to dictate").arg(hotKeys_.holdKeyTitle());
    if (hotKeys_.handsFreeKey() != HotKeyChoice::none)
        line += QStringLiteral("; %1 for hands-free").arg(hotKeys_.handsFreeKeyTitle());
    return line;
}

// The desktop bound other keys, turned to toggling, or refused: the log and an idle status
// line say so.
void HotKeyArming::followKeyBinding() {
    const QString description = bindingDescription();
    if (description != loggedBinding_) {
        loggedBinding_ = description;
        qCInfo(lcApp).noquote() << QStringLiteral("Key binding: %1.").arg(description);
    }
    if (!armed_ || state_.phase() != Phase::idle)
        return;
    // A refused source with the keys reaching Vesk all the same (bound by the desktop to Vesk's
    // command line) is ready.
    const bool ready = hotKeys_.sourceProblem().isEmpty() || state_.accessibilityGranted();
    state_.setStatus(ready ? readyStatus() : unwatchedStatus());
}

void HotKeyArming::armWithRetry() {
    if (shutDown_)
        return;
    if (startListeningForHotKeys()) {
        // An earlier call may have left a retry waiting, which must not fire and arm again after
        // this success. Its id is cleared in the same step.
        scheduler_.cancel(std::exchange(armRetry_, Scheduler::kNoTask));
        armed();
        return;
    }
    state_.setStatus(unwatchedStatus());
    // Repeated calls log the failure once, until armed() clears the flag. The interval of 2000 ms
    // prints as 2 s.
    if (!reportedArmProblem_) {
        reportedArmProblem_ = true;
        qCInfo(lcApp).noquote()
            << QStringLiteral("Cannot watch the keyboard yet (%1): %2. Trying again every %3 s.")
                   .arg(hotKeys_.sourceName(), hotKeys_.sourceProblem())
                   .arg(static_cast<double>(kArmRetryInterval.count()) / 1000);
    }
    // A retry is already waiting. Scheduling another would overwrite the only stored id, and
    // shutdown() could no longer cancel the first.
    if (armRetry_ != Scheduler::kNoTask)
        return;
    armRetry_ = scheduler_.schedule(
        kArmRetryInterval, [this] { tryArmAgain(); }, this);
}

void HotKeyArming::tryArmAgain() {
    // This task has just run, so its id is dropped first; otherwise armWithRetry would take it for
    // a retry still waiting.
    armRetry_ = Scheduler::kNoTask;
    state_.refreshPermissions();
    if (!startListeningForHotKeys()) {
        armRetry_ = scheduler_.schedule(
            kArmRetryInterval, [this] { tryArmAgain(); }, this);
        return;
    }
    armed();
}

void HotKeyArming::armed() {
    reportedArmProblem_ = false;
    armed_ = true;
    state_.setPhase(Phase::idle, readyStatus());
    qCInfo(lcApp).noquote() << QStringLiteral("Armed: hold %1 to dictate (key source %2).")
                                   .arg(hotKeys_.holdKeyTitle(), hotKeys_.sourceName());
}

void HotKeyArming::shutdown() {
    // The destructor comes here too, so a second call must do nothing.
    if (shutDown_)
        return;
    shutDown_ = true;
    // From here on followKeyBinding leaves the status line alone.
    armed_ = false;
    scheduler_.cancel(std::exchange(armRetry_, Scheduler::kNoTask));
    hotKeys_.stop();
}

} // namespace vesk
