#include "stt/WhisperAudio.h"

#include "whisper/AudioFile.h"

#include <QFile>

namespace vesk {

whisper::Result<std::vector<float>> readWhisperAudio(const QString& path) {
    return whisper::readAudio16k(std::filesystem::path(QFile::encodeName(path).toStdString()));
}

} // namespace vesk
