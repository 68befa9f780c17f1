#pragma once

#include "base/InsertMethod.h"
#include "base/LanguageAvailability.h"
#include "base/OutputMode.h"
#include "base/Phase.h"
#include "platform/PermissionsProbe.h"
#include "platform/Scheduler.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <optional>

namespace vesk {

class Prefs;

// Everything the user sees of dictation: phase, status line, last error, input level, how the
// last text was inserted, the languages without a recogniser model, the output mode of the
// dictation under way, the session's pinned language and the three permissions. The dictation
// controller writes it; the windows observe it through its signals, which fire only when a
// value really changes. Main thread only.
class AppState : public QObject {
    Q_OBJECT
  public:
    // Reads the permissions and starts a language scan at once.
    AppState(Prefs& prefs, PermissionsProbe& permissions, LanguageAvailability& languages,
             Scheduler& scheduler, QObject* parent = nullptr);

    // How long the error phase lasts before it falls back to idle by itself.
    static constexpr Duration kErrorResetDelay{400};

    Phase phase() const { return phase_; }
    QString status() const { return status_; }
    std::optional<QString> lastError() const { return lastError_; }
    float level() const { return level_; }
    std::optional<InsertMethod> lastMethod() const { return lastMethod_; }
    QStringList missingLanguages() const { return missingLanguages_; }
    QStringList installedLanguages() const { return installedLanguages_; }
    bool scanningLanguages() const { return scanningLanguages_; }
    OutputMode pendingMode() const { return pendingMode_; }
    std::optional<QString> sessionPin() const { return sessionPin_; }
    bool micGranted() const { return micGranted_; }
    bool speechGranted() const { return speechGranted_; }
    bool accessibilityGranted() const { return accessibilityGranted_; }

    // Sets the phase, and the status when one is given; leaving for any phase but error clears
    // the last error.
    void setPhase(Phase phase, const std::optional<QString>& status = std::nullopt);
    // Shows `message` as the status and last error and enters the error phase, which returns
    // to idle after kErrorResetDelay unless something else changed the phase meanwhile.
    void fail(const QString& message);
    void setStatus(const QString& status);
    void setLevel(float level);
    void setLastMethod(std::optional<InsertMethod> method);
    void setPendingMode(const OutputMode& mode);
    void setSessionPin(const std::optional<QString>& pin);

    // Re-reads the permissions and recomputes the missing languages.
    void refreshPermissions();
    // Starts a scan of the installed languages; the result lands in installedLanguages.
    void rescanLanguages();
    // Steps the pinned write language through none, language A, language B.
    void cycleSessionPin();

    // The messages shown when the microphone or accessibility is missing.
    static QString grantMicrophoneMessage();
    static QString grantAccessibilityMessage();

    // The message for the first missing permission, or nothing.
    std::optional<QString> missingPermission() const;
    // A write-mode target can only come from the language detected in the speech.
    bool needsHintToDecide() const;
    // None of the languages in use has a recogniser model.
    bool everyLanguageMissing() const;

  signals:
    void phaseChanged();
    void statusChanged();
    void lastErrorChanged();
    void levelChanged();
    void lastMethodChanged();
    void missingLanguagesChanged();
    void installedLanguagesChanged();
    void scanningLanguagesChanged();
    void pendingModeChanged();
    void sessionPinChanged();
    void micGrantedChanged();
    void speechGrantedChanged();
    void accessibilityGrantedChanged();
    // After any of the above.
    void changed();

  private:
    template <typename T> void update(T& field, const T& value, void (AppState::*signal)());
    // Sets a field without telling anyone; true when it changed.
    template <typename T> static bool assign(T& field, const T& value);
    // Emits `signal`, then changed().
    void notify(void (AppState::*signal)());

    Prefs& prefs_;
    PermissionsProbe& permissions_;
    LanguageAvailability& languages_;
    Scheduler& scheduler_;
    Scheduler::TaskId errorReset_ = Scheduler::kNoTask;

    Phase phase_ = Phase::idle;
    QString status_;
    std::optional<QString> lastError_;
    float level_ = 0;
    std::optional<InsertMethod> lastMethod_;
    QStringList missingLanguages_;
    QStringList installedLanguages_;
    bool scanningLanguages_ = false;
    OutputMode pendingMode_ = OutputMode::transcribe();
    std::optional<QString> sessionPin_;
    bool micGranted_ = false;
    bool speechGranted_ = false;
    bool accessibilityGranted_ = false;
};

} // namespace vesk
