/*
 * Ties the change signals of the preferences to the parts of the app that have to react. All of it
 * is set up once in the constructor; afterwards the signals do the work and the object keeps no
 * state of its own.
 */
#include "app/SettingsEffects.h"

#include "app/AppLog.h"
#include "state/AppState.h"
#include "state/LoginItem.h"
#include "state/Prefs.h"
#include "stt/WhisperTranscriber.h"

namespace vesk {

SettingsEffects::SettingsEffects(const Collaborators& with, QObject* parent) : QObject(parent) {
    AppState& state = with.state;
    Prefs& prefs = with.prefs;
    WhisperTranscriber& whisper = with.whisper;
    LoginItem& loginItem = with.loginItem;
    connect(&prefs, &Prefs::localeIDChanged, &state, &AppState::refreshPermissions);
    connect(&prefs, &Prefs::engineChanged, &state, &AppState::refreshPermissions);
    connect(&prefs, &Prefs::whisperModelChanged, &whisper, [&prefs, &whisper] {
        // Read before unload(), so that the log line appears only when a model was really in
        // memory.
        const bool wasLoaded = whisper.isLoaded();
        whisper.unload();
        if (wasLoaded) {
            qCInfo(lcApp).noquote()
                << QStringLiteral("Whisper model is now %1: the loaded model was unloaded.")
                       .arg(prefs.whisperModel());
        }
    });
    connect(&prefs, &Prefs::launchAtLoginChanged, this,
            [&prefs, &loginItem] { loginItem.set(prefs.launchAtLogin()); });
}

} // namespace vesk
