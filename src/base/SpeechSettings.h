#pragma once

#include "base/SpeechEngine.h"

#include <QString>
#include <optional>
#include <vector>

namespace vesk {

// The settings a recognition reads, taken at the moment a dictation is recognised. Speech to
// text reads them through this snapshot, never from the preferences object itself.
struct SpeechSettings {
    SpeechEngine engine = SpeechEngine::system;
    QString whisperModel;
    // The language forced on Whisper; nothing lets it detect the language.
    std::optional<QString> whisperLanguage;
    // Locale identifiers for the system recogniser; an absent element means its default.
    std::vector<std::optional<QString>> recognizerLocales;
    bool autoPunctuation = false;
    bool removeFillers = true;
};

// Whatever can answer with the current speech settings (the preferences in the app, a fixed
// snapshot in tests and command-line tools).
class SpeechSettingsSource {
  public:
    virtual ~SpeechSettingsSource() = default;
    virtual SpeechSettings speechSettings() const = 0;
};

} // namespace vesk
