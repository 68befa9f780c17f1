#include "audio/WavWriter.h"

#include <QFile>

#include <fcntl.h>
#include <sndfile.h>
#include <unistd.h>

namespace vesk {

WavWriter::~WavWriter() {
    close();
}

bool WavWriter::open(const QString& path, vesk::AudioFormat format) {
    close();
    if (!format.isUsable())
        return false;
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    SF_INFO info{};
    info.samplerate = format.sampleRate;
    info.channels = format.channels;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16 | SF_ENDIAN_FILE;
    file_ = sf_open_fd(fd, SFM_WRITE, &info, SF_TRUE);
    if (!file_) {
        ::close(fd);
        QFile::remove(path);
        return false;
    }
    // libsndfile writes straight to the descriptor (no user-space buffer), so after each write
    // the data and the updated header are in the kernel and survive a crash of the process.
    sf_command(file_, SFC_SET_UPDATE_HEADER_AUTO, nullptr, SF_TRUE);
    channels_ = format.channels;
    return true;
}

bool WavWriter::write(std::span<const std::int16_t> samples) {
    if (!file_ || samples.size() % static_cast<std::size_t>(channels_) != 0)
        return false;
    const auto count = static_cast<sf_count_t>(samples.size());
    return sf_write_short(file_, samples.data(), count) == count;
}

void WavWriter::close() {
    if (file_)
        sf_close(file_);
    file_ = nullptr;
}

} // namespace vesk
