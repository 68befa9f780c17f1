#pragma once

#include "platform/Scheduler.h"

#include <QObject>
#include <QString>

namespace vesk {

class AppState;
class DictationController;
class HotKeyCenter;
class Prefs;

// Arms the hotkeys for the dictation controller: the hotkey center listens to the keys the
// preferences name (following every change), and its presses, releases and Esc go to the
// controller. While the keyboard cannot be watched it tries again every 2 s. Main thread only.
class HotKeyArming : public QObject {
    Q_OBJECT
  public:
    // How often arming the hotkeys is tried again while the keyboard cannot be watched.
    static constexpr Duration kArmRetryInterval{2000};

    HotKeyArming(HotKeyCenter& hotKeys, DictationController& controller, AppState& state,
                 Prefs& prefs, Scheduler& scheduler, QObject* parent = nullptr);
    ~HotKeyArming() override;

    // Arms the hotkeys now, or keeps trying every 2 s until the keyboard can be watched.
    void armWithRetry();
    // Configures and starts the hotkey center; true when it runs.
    bool startListeningForHotKeys();
    // Stops listening and trying; nothing is armed after this.
    void shutdown();

    // In a session where the desktop must bind the key (Wayland): while no key source works, the
    // status line says to bind one with `vesk --bind DESKTOP` (`desktop`: sway, gnome, ...).
    void suggestBinding(const QString& desktop);
    // The status line while the keyboard cannot be watched.
    QString unwatchedStatus() const;

  private:
    void followHotKeyPrefs();
    void tryArmAgain();
    void armed();
    void followKeyBinding();
    QString readyStatus() const;
    QString bindingDescription() const;

    HotKeyCenter& hotKeys_;
    DictationController& controller_;
    AppState& state_;
    Prefs& prefs_;
    Scheduler& scheduler_;
    Scheduler::TaskId armRetry_ = Scheduler::kNoTask;
    bool reportedArmProblem_ = false;
    bool shutDown_ = false;
    bool armed_ = false;
    QString bindDesktop_;
    QString loggedBinding_;
};

} // namespace vesk
