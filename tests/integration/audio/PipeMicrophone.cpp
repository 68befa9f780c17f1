/*
 * Stands in for a microphone by letting the PulseAudio server read samples from a named pipe. The
 * constructor loads the pipe source through pactl() and keeps the module index it prints, which
 * unload() later hands back; the destructor calls unload() for a source that is still loaded.
 * write() feeds the pipe with samples such as those speechSamples() gets from espeak-ng. Failures
 * show as false or an empty result, not as exceptions.
 */
#include "PipeMicrophone.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QStringList>

#include <fcntl.h>
#include <poll.h>
#include <sndfile.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

QString pactl(const QStringList& arguments, bool* ok) {
    QProcess process;
    process.start("pactl", arguments);
    const bool done = process.waitForFinished(10000) &&
                      process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    if (ok)
        *ok = done;
    // Trimming drops the final newline, so a printed module index can be passed back as an
    // argument.
    return done ? QString::fromUtf8(process.readAllStandardOutput()).trimmed() : QString();
}

PipeMicrophone::PipeMicrophone(const QString& folder, const QString& tag)
    : name_(QString("vesk_test_%1_%2").arg(tag).arg(QCoreApplication::applicationPid())),
      fifo_(folder + "/" + name_ + ".fifo") {
    bool ok = false;
    const QString index = pactl({"load-module", "module-pipe-source", "source_name=" + name_,
                                 "file=" + fifo_, "format=s16le", "rate=16000", "channels=1"},
                                &ok);
    if (ok)
        module_ = index;
}

PipeMicrophone::~PipeMicrophone() {
    unload();
}

bool PipeMicrophone::unload() {
    if (module_.isEmpty())
        return false;
    bool ok = false;
    pactl({"unload-module", module_}, &ok);
    // Cleared even when pactl failed, so a later call, such as the destructor's, returns false
    // without asking the server again.
    module_.clear();
    return ok;
}

bool PipeMicrophone::write(const std::vector<std::int16_t>& samples) {
    // Non-blocking: the test must never hang on a pipe whose reader went away.
    const int fd = ::open(QFile::encodeName(fifo_).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    // A non-blocking open for writing fails at once when no process has the pipe open for reading.
    if (fd < 0)
        return false;
    const auto* bytes = reinterpret_cast<const char*>(samples.data());
    std::size_t left = samples.size() * sizeof(std::int16_t);
    const QDeadlineTimer deadline(5000);
    while (left > 0 && !deadline.hasExpired()) {
        const ssize_t written = ::write(fd, bytes, left);
        if (written > 0) {
            bytes += written;
            left -= static_cast<std::size_t>(written);
        } else if (written < 0 && errno != EAGAIN && errno != EINTR) {
            break;
        } else {
            // The pipe is full or the call was interrupted: wait up to 50 ms for room, then check
            // the deadline again.
            pollfd wait{fd, POLLOUT, 0};
            ::poll(&wait, 1, 50);
        }
    }
    ::close(fd);
    return left == 0;
}

std::vector<std::int16_t> speechSamples(const QString& text) {
    QProcess espeak;
    espeak.start("espeak-ng", {"-v", "en", "-s", "160", "--stdout", text});
    if (!espeak.waitForFinished(20000) || espeak.exitCode() != 0)
        return {};
    QByteArray wav = espeak.readAllStandardOutput();
    // espeak-ng streams its WAV with unknown sizes; the samples follow the 44-byte header and
    // are used as they are (their rate does not matter for a bit-exact round trip).
    if (wav.size() <= 44)
        return {};
    // The division drops an odd last byte: 47 bytes leave 3 after the header, which make one
    // sample.
    std::vector<std::int16_t> samples(static_cast<std::size_t>(wav.size() - 44) / 2);
    std::memcpy(samples.data(), wav.constData() + 44, samples.size() * 2);
    return samples;
}
