#pragma once

#include "whisper/Result.h"

#include <QString>
#include <vector>

namespace vesk {

// A recording as the Whisper engine takes it: 16 kHz mono float samples. The one place the
// transcriber reads audio files through.
whisper::Result<std::vector<float>> readWhisperAudio(const QString& path);

} // namespace vesk
