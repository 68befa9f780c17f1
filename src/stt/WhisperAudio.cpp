/*
 * Reads a recording through AudioFileReader and maps its failure codes to the engine's error
 * kinds, with the reader's detail as the message.
 */
#include "stt/WhisperAudio.h"

#include "audio/AudioFileReader.h"

namespace vesk {

whisper::Result<std::vector<float>> readWhisperAudio(const QString& path) {
    AudioFileReader::Audio audio = AudioFileReader::readMono16k(path);
    using Kind = whisper::Error::Kind;
    switch (audio.failure) {
    case AudioFileReader::Failure::none:
        // The move hands over the sample buffer, which is large for long recordings, without
        // copying it.
        return std::move(audio.samples);
    case AudioFileReader::Failure::cannotOpen:
        return whisper::Error{Kind::CannotOpen, audio.detail.toStdString()};
    case AudioFileReader::Failure::corrupt:
        return whisper::Error{Kind::Corrupt, audio.detail.toStdString()};
    case AudioFileReader::Failure::conversion:
        break;
    }
    return whisper::Error{Kind::Other, audio.detail.toStdString()};
}

} // namespace vesk
