#pragma once

#include "platform/DesktopSettings.h"
#include "platform/Scheduler.h"

#include <QObject>
#include <chrono>
#include <functional>

namespace vesk {

class AppState;

// Asks for what Vesk needs from the desktop, shows where to grant it, and, while one of Vesk's
// windows is open, re-reads the grants every 1.5 seconds so that a change made elsewhere shows
// within that time. The grants themselves live in the application state. Main thread.
//
// The desktop never prompts for the microphone or the recogniser: asking for them re-reads the
// grants and answers at once.
class Permissions : public QObject {
    Q_OBJECT
  public:
    static constexpr std::chrono::milliseconds kWatchInterval{1500};

    Permissions(AppState& state, DesktopSettings& desktop, Scheduler& scheduler,
                QObject* parent = nullptr);
    ~Permissions() override;

    // Re-reads the grants, then calls `completion` with whether the microphone is available.
    void requestMicrophone(const std::function<void(bool)>& completion);
    // Re-reads the grants, then calls `completion` with whether the recogniser is available.
    void requestSpeech(const std::function<void(bool)>& completion);
    // Turns the desktop's accessibility support on and shows where the rest is explained (the
    // keyboard must also be readable), whether or not it was on already.
    void requestAccessibility();

    void openMicrophoneSettings();
    void openSpeechSettings();
    void openAccessibilitySettings();
    // Where languages for the recogniser are added.
    void openDictationSettings();

    // Starts re-reading the grants every kWatchInterval; a second call changes nothing.
    void startWatching();
    void stopWatching();
    bool isWatching() const { return watcher_ != Scheduler::kNoTask; }

  private:
    void scheduleTick();

    AppState& state_;
    DesktopSettings& desktop_;
    Scheduler& scheduler_;
    Scheduler::TaskId watcher_ = Scheduler::kNoTask;
};

} // namespace vesk
