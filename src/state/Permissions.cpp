/*
 * Re-reads grants through the application state and opens the desktop's settings pages. The
 * watcher is a chain of scheduled tasks, each scheduling its successor; `watcher_` holds the id of
 * the next one and doubles as the running flag, so it goes back to kNoTask whenever the chain is
 * cut.
 */
#include "state/Permissions.h"

#include "state/AppState.h"

namespace vesk {

Permissions::Permissions(AppState& state, DesktopSettings& desktop, Scheduler& scheduler,
                         QObject* parent)
    : QObject(parent), state_(state), desktop_(desktop), scheduler_(scheduler) {
}

Permissions::~Permissions() {
    // The pending task captures `this`, so it is cancelled before the object goes.
    stopWatching();
}

void Permissions::requestMicrophone(const std::function<void(bool)>& completion) {
    state_.refreshPermissions();
    if (completion)
        completion(state_.micGranted());
}

void Permissions::requestSpeech(const std::function<void(bool)>& completion) {
    state_.refreshPermissions();
    if (completion)
        completion(state_.speechGranted());
}

void Permissions::requestAccessibility() {
    desktop_.enableAccessibility();
    openAccessibilitySettings();
}

void Permissions::openMicrophoneSettings() {
    desktop_.open(SettingsPlace::microphone);
}

void Permissions::openSpeechSettings() {
    desktop_.open(SettingsPlace::speech);
}

void Permissions::openAccessibilitySettings() {
    desktop_.open(SettingsPlace::accessibility);
}

void Permissions::openDictationSettings() {
    desktop_.open(SettingsPlace::dictation);
}

void Permissions::startWatching() {
    // A second chain would overwrite the first one's id in `watcher_`, and stopWatching() could
    // then no longer cancel the first.
    if (isWatching())
        return;
    scheduleTick();
}

void Permissions::stopWatching() {
    scheduler_.cancel(watcher_);
    watcher_ = Scheduler::kNoTask;
}

void Permissions::scheduleTick() {
    // A repeating timer: each tick schedules the next before refreshing, so a refresh that
    // stops the watching (by closing a window) is not undone.
    watcher_ = scheduler_.schedule(
        kWatchInterval,
        [this] {
            scheduleTick();
            state_.refreshPermissions();
        },
        this);
}

} // namespace vesk
