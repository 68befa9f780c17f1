/*
 * Holds the observable state of dictation and tells the windows about real changes. Simple setters
 * go through update(), which compares, stores and then emits the field's own signal followed by
 * changed(). setPhase() and fail() move several fields together, so they store with assign() first
 * and emit through notify() afterwards. Permissions and missing languages are recomputed by
 * refreshPermissions(), which also runs once a language scan has answered. Delayed work is the
 * fall from error back to idle, tracked by errorReset_.
 */
#include "state/AppState.h"

#include "state/Prefs.h"

#include <QCoreApplication>
#include <QPointer>

namespace vesk {

AppState::AppState(Prefs& prefs, PermissionsProbe& permissions, LanguageAvailability& languages,
                   Scheduler& scheduler, QObject* parent)
    : QObject(parent), prefs_(prefs), permissions_(permissions), languages_(languages),
      scheduler_(scheduler), status_(QCoreApplication::translate("AppState", "Ready.")) {
    refreshPermissions();
    rescanLanguages();
}

// The field is stored before the signals go out, so a slot that reads it back sees the new value.
template <typename T> void AppState::update(T& field, const T& value, void (AppState::*signal)()) {
    if (field == value)
        return;
    field = value;
    (this->*signal)();
    emit changed();
}

template <typename T> bool AppState::assign(T& field, const T& value) {
    if (field == value)
        return false;
    field = value;
    return true;
}

void AppState::notify(void (AppState::*signal)()) {
    (this->*signal)();
    emit changed();
}

// Both setPhase and fail assign every field before any observer hears of a change, so an
// observer of one field reads the others as they are after the call (the log of a dictation
// reads the final status when the phase returns to idle).
void AppState::setPhase(Phase phase, const std::optional<QString>& status) {
    // A missing status leaves the status line alone, and entering the error phase leaves
    // lastError_ alone.
    const bool phaseMoved = assign(phase_, phase);
    const bool statusMoved = status && assign(status_, *status);
    const bool errorCleared = phase != Phase::error && assign(lastError_, std::optional<QString>());
    if (phaseMoved)
        notify(&AppState::phaseChanged);
    if (statusMoved)
        notify(&AppState::statusChanged);
    if (errorCleared)
        notify(&AppState::lastErrorChanged);
}

void AppState::fail(const QString& message) {
    const bool errorMoved = assign(lastError_, std::optional<QString>(message));
    const bool statusMoved = assign(status_, message);
    const bool phaseMoved = assign(phase_, Phase::error);
    if (errorMoved)
        notify(&AppState::lastErrorChanged);
    if (statusMoved)
        notify(&AppState::statusChanged);
    if (phaseMoved)
        notify(&AppState::phaseChanged);
    // A newer failure restarts the moment of error rather than being cut short by an older one.
    scheduler_.cancel(errorReset_);
    errorReset_ = scheduler_.schedule(
        kErrorResetDelay,
        [this] {
            // The id is dropped before observers hear of the change. If one of them calls fail()
            // again, the new task's id is kept rather than overwritten.
            errorReset_ = Scheduler::kNoTask;
            // The message stays as status and last error; only the phase returns to idle.
            if (phase_ == Phase::error)
                update(phase_, Phase::idle, &AppState::phaseChanged);
        },
        this);
}

void AppState::setStatus(const QString& status) {
    update(status_, status, &AppState::statusChanged);
}

void AppState::setLevel(float level) {
    update(level_, level, &AppState::levelChanged);
}

void AppState::setLastMethod(std::optional<InsertMethod> method) {
    update(lastMethod_, method, &AppState::lastMethodChanged);
}

void AppState::setPendingMode(const OutputMode& mode) {
    update(pendingMode_, mode, &AppState::pendingModeChanged);
}

void AppState::setSessionPin(const std::optional<QString>& pin) {
    update(sessionPin_, pin, &AppState::sessionPinChanged);
}

void AppState::refreshPermissions() {
    const PermissionGrants grants = permissions_.read();
    languages_.invalidate();

    // With the whisper engine the list stays empty, so everyLanguageMissing() answers false
    // whatever the languages are.
    QStringList missing;
    if (prefs_.speechEngine() != SpeechEngine::whisper) {
        for (const QString& id : prefs_.resolvedLanguageIDs()) {
            if (!languages_.hasOfflineModel(id))
                missing << id;
        }
    }

    // These fields change one at a time, unlike in setPhase(): an observer of
    // missingLanguagesChanged still reads the previous permissions.
    update(missingLanguages_, missing, &AppState::missingLanguagesChanged);
    update(micGranted_, grants.microphone, &AppState::micGrantedChanged);
    update(speechGranted_, grants.speech, &AppState::speechGrantedChanged);
    update(accessibilityGranted_, grants.accessibility, &AppState::accessibilityGrantedChanged);
}

void AppState::rescanLanguages() {
    // The flag goes up before the scan starts, so an answer that arrives during the call still
    // ends with it down.
    update(scanningLanguages_, true, &AppState::scanningLanguagesChanged);
    // The guarded pointer lets an answer that comes after this object is gone be dropped.
    languages_.scan([self = QPointer<AppState>(this)](const QStringList& installed) {
        if (!self)
            return;
        self->update(self->scanningLanguages_, false, &AppState::scanningLanguagesChanged);
        self->update(self->installedLanguages_, installed, &AppState::installedLanguagesChanged);
        self->refreshPermissions();
    });
}

// With the pair "en" and "es" the pin goes none, "en", "es", none. A pin that matches neither,
// left from an earlier pair, also goes to none.
void AppState::cycleSessionPin() {
    const QString a = prefs_.pairA();
    const QString b = prefs_.pairB();
    std::optional<QString> next;
    if (!sessionPin_)
        next = a;
    else if (*sessionPin_ == a)
        next = b;
    setSessionPin(next);
}

QString AppState::grantMicrophoneMessage() {
    return QCoreApplication::translate("AppState", "Grant Microphone in Sound Settings.");
}

QString AppState::grantAccessibilityMessage() {
    return QCoreApplication::translate("AppState",
                                       "Grant Accessibility in Accessibility Settings.");
}

// One message is returned at a time, in the order microphone, accessibility, speech.
std::optional<QString> AppState::missingPermission() const {
    if (!micGranted_)
        return grantMicrophoneMessage();
    if (!accessibilityGranted_)
        return grantAccessibilityMessage();
    if (!speechGranted_)
        return QCoreApplication::translate("AppState",
                                           "Install Speech Recognition with the package manager.");
    return std::nullopt;
}

bool AppState::needsHintToDecide() const {
    return !sessionPin_ && prefs_.usualSpeech() == UsualSpeech::detect;
}

// The emptiness test matters when no languages are in use: both counts would be 0 and compare
// equal.
bool AppState::everyLanguageMissing() const {
    return !missingLanguages_.isEmpty() &&
           missingLanguages_.size() == prefs_.resolvedLanguageIDs().size();
}

} // namespace vesk
