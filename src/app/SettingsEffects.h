#pragma once

#include <QObject>

namespace vesk {

class AppState;
class LoginItem;
class Prefs;
class WhisperTranscriber;

// What a change of some settings sets off beyond the setting itself, whoever changed it (the
// Settings pane, the tray, another program's write read back): a new language or engine
// re-reads what is missing, a new Whisper model drops the loaded one so that the next dictation
// loads the chosen one, and "Launch at login" writes or removes the autostart entry (a failure
// shows in the status line). The floating bar follows its own setting by itself. Main thread.
class SettingsEffects : public QObject {
    Q_OBJECT
  public:
    struct Collaborators {
        Prefs& prefs;
        AppState& state;
        WhisperTranscriber& whisper;
        LoginItem& loginItem;
    };

    explicit SettingsEffects(const Collaborators& with, QObject* parent = nullptr);
};

} // namespace vesk
