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
}

HotKeyArming::~HotKeyArming() {
    shutdown();
}

// A changed key starts from a clean slate: no key counts as down, no tap is remembered.
void HotKeyArming::followHotKeyPrefs() {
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
    return tr("Ready. Hold %1.").arg(prefs_.hotKey().shortTitle());
}

void HotKeyArming::armWithRetry() {
    if (shutDown_)
        return;
    if (startListeningForHotKeys()) {
        scheduler_.cancel(std::exchange(armRetry_, Scheduler::kNoTask));
        armed();
        return;
    }
    state_.setStatus(AppState::grantAccessibilityMessage());
    if (!reportedArmProblem_) {
        reportedArmProblem_ = true;
        qCInfo(lcApp).noquote()
            << QStringLiteral("Cannot watch the keyboard yet (%1): %2. Trying again every %3 s.")
                   .arg(hotKeys_.sourceName(), hotKeys_.sourceProblem())
                   .arg(static_cast<double>(kArmRetryInterval.count()) / 1000);
    }
    if (armRetry_ != Scheduler::kNoTask)
        return;
    armRetry_ = scheduler_.schedule(
        kArmRetryInterval, [this] { tryArmAgain(); }, this);
}

void HotKeyArming::tryArmAgain() {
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
    state_.setPhase(Phase::idle, readyStatus());
    qCInfo(lcApp).noquote() << QStringLiteral("Armed: hold %1 to dictate (key source %2).")
                                   .arg(prefs_.hotKey().shortTitle(), hotKeys_.sourceName());
}

void HotKeyArming::shutdown() {
    if (shutDown_)
        return;
    shutDown_ = true;
    scheduler_.cancel(std::exchange(armRetry_, Scheduler::kNoTask));
    hotKeys_.stop();
}

} // namespace vesk
