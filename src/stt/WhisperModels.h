#pragma once

#include <QString>

namespace vesk::WhisperModels {

// The model the Whisper engine recommends for this machine, used when the user has chosen none.
// A placeholder until the engine can answer for itself.
inline QString recommendedDefault() {
    return QStringLiteral("ggml-base");
}

} // namespace vesk::WhisperModels
