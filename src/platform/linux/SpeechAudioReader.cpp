/*
 * Turns a recording into 16-bit mono samples for speech recognition. The whisper reader does the
 * decoding and resampling; this code maps its error kinds to translated messages and its floats to
 * integers. On failure the samples stay empty and the error text is set.
 */
#include "platform/linux/SpeechAudioReader.h"

#include <QCoreApplication>
#include <QFile>

#include "whisper/AudioFile.h"

#include <algorithm>
#include <cmath>

namespace vesk {

namespace {

QString tr(const char* text) {
    return QCoreApplication::translate("SpeechAudioReader", text);
}

} // namespace

SpeechAudioReader::Audio SpeechAudioReader::readMono16k(const QString& path) {
    Audio audio;
    auto read = whisper::readAudio16k(QFile::encodeName(path).toStdString());
    if (!read.ok()) {
        const whisper::Error& error = read.error();
        const QString detail = QString::fromStdString(error.message);
        switch (error.kind) {
        case whisper::Error::Kind::CannotOpen:
            audio.error = tr("The recording could not be read (%1).").arg(detail);
            break;
        case whisper::Error::Kind::Corrupt:
            audio.error = tr("The recording is damaged (%1).").arg(detail);
            break;
        default:
            audio.error = tr("The recording could not be converted (%1).").arg(detail);
            break;
        }
        return audio;
    }

    const std::vector<float>& samples = read.value();
    audio.samples.reserve(samples.size());
    for (const float sample : samples) {
        // Clamping first keeps the product within 16 bits: 1.5 gives 32767, -1.0 gives -32767, and
        // 0.25 gives 8191.75, which rounds to 8192.
        const float scaled = std::clamp(sample, -1.0f, 1.0f) * 32767.0f;
        audio.samples.push_back(static_cast<std::int16_t>(std::lrint(scaled)));
    }
    return audio;
}

} // namespace vesk
