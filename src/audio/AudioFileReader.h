#pragma once

#include <QString>
#include <vector>

namespace vesk {

// Reads a recording for the recognisers: any audio file libsndfile reads (WAV at any rate, mono
// or stereo, FLAC, Ogg…) as 16 kHz mono floats. Channels are averaged, other rates resampled
// with soxr, samples that are not finite silenced. The file is read in blocks, never trusting
// the length its header claims.
class AudioFileReader {
  public:
    static constexpr int kSampleRate = 16000;

    enum class Failure { none, cannotOpen, corrupt, conversion };

    struct Audio {
        std::vector<float> samples;
        Failure failure = Failure::none;
        QString detail; // the library's words, for the user's sentence
        bool ok() const { return failure == Failure::none; }
    };

    static Audio readMono16k(const QString& path);
};

} // namespace vesk
