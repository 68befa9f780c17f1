/*
 * Reads a recording through AudioFileReader and turns its float samples into 16-bit ones, or its
 * failure into a translated sentence. The result holds either samples or an error, since each
 * failure returns before a sample is stored.
 */
#include "linux/SpeechAudioReader.h"

#include "audio/AudioFileReader.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

namespace vesk {

namespace {

// This file's texts, under the context the catalogue knows them by.
struct SpeechAudioReaderTexts {
    Q_DECLARE_TR_FUNCTIONS(SpeechAudioReader)
};

} // namespace

SpeechAudioReader::Audio SpeechAudioReader::readMono16k(const QString& path) {
    Audio audio;
    const AudioFileReader::Audio read = AudioFileReader::readMono16k(path);
    switch (read.failure) {
    case AudioFileReader::Failure::none:
        break;
    case AudioFileReader::Failure::cannotOpen:
        audio.error =
            SpeechAudioReaderTexts::tr("The recording could not be read (%1).").arg(read.detail);
        return audio;
    case AudioFileReader::Failure::corrupt:
        audio.error = SpeechAudioReaderTexts::tr("The recording is damaged (%1).").arg(read.detail);
        return audio;
    case AudioFileReader::Failure::conversion:
        audio.error = SpeechAudioReaderTexts::tr("The recording could not be converted (%1).")
                          .arg(read.detail);
        return audio;
    }
    const std::vector<float>& samples = read.samples;
    audio.samples.reserve(samples.size());
    for (const float sample : samples) {
        // Clamped before the cast, because a louder sample would not fit 16 bits: 1.5 becomes 1.0
        // and then 32767, and -1.0 becomes -32767, so both directions scale alike.
        const float scaled = std::clamp(sample, -1.0f, 1.0f) * 32767.0f;
        audio.samples.push_back(static_cast<std::int16_t>(std::lrint(scaled)));
    }
    return audio;
}

} // namespace vesk
