#pragma once

#include <QString>
#include <cstdint>
#include <vector>

namespace vesk {

// Reads any audio file libsndfile understands (WAV at any rate, mono or stereo, FLAC, Ogg…) and
// turns it into what the speech recogniser expects: 16 kHz, one channel, 16-bit samples.
class SpeechAudioReader {
  public:
    static constexpr int kSampleRate = 16000;

    struct Audio {
        std::vector<std::int16_t> samples;
        // Empty when the file was read; otherwise a sentence for the user.
        QString error;
    };

    static Audio readMono16k(const QString& path);
};

} // namespace vesk
