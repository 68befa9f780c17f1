#pragma once

#include "whisper/Result.h"

#include <filesystem>
#include <vector>

namespace whisper {

// Reads an audio file (WAV, FLAC, Ogg... anything libsndfile reads) as 16 kHz mono floats:
// channels are averaged, other rates resampled with soxr, samples that are not finite silenced.
// The file is read in blocks, never trusting the length its header claims.
Result<std::vector<float>> readAudio16k(const std::filesystem::path& path);

} // namespace whisper
