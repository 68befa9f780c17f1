#pragma once

#include <QString>

namespace vesk {

// Which recogniser turns a dictation into text. The settings keep it as a string ("apple" for
// the system recogniser, as settings of every earlier version say, or "whisper"); past the
// settings it is only ever this enum.
enum class SpeechEngine { system, whisper };

// The engine a stored value names: exactly "whisper" is Whisper, anything else the system
// recogniser.
inline SpeechEngine speechEngineNamed(const QString& stored) {
    return stored == QLatin1String("whisper") ? SpeechEngine::whisper : SpeechEngine::system;
}

// The value the settings store for `engine`.
inline QString storedName(SpeechEngine engine) {
    return engine == SpeechEngine::whisper ? QStringLiteral("whisper") : QStringLiteral("apple");
}

} // namespace vesk
