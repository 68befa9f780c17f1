/*
 * Records an audio input for a fixed time into a file and reports what came in. parse() settles
 * the request before any audio is touched; run() then checks a named device, starts the recorder,
 * lets an event loop run for the requested time and finishes the capture. The recorder writes to a
 * file of its own, which is copied to the target and then deleted. A bad command line returns 2, a
 * failure after that 1.
 */
#include "app/RecordCommand.h"

#include "app/AppContext.h"
#include "audio/AudioDevices.h"
#include "audio/Recorder.h"
#include "platform/AudioInput.h"
#include "platform/QtScheduler.h"

#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTextStream>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <optional>

namespace vesk::RecordCommand {

namespace {

// Also keeps the timer's value small: 3600 s is 3600000 ms, well inside an int.
constexpr double kMaxSeconds = 3600;

struct Request {
    double seconds = 0;
    QString file;
    std::optional<QString> device;
};

// Parses "--record SECONDS FILE [--device ID]"; on failure returns nothing and sets `error`.
std::optional<Request> parse(const QStringList& arguments, QString* error) {
    Request request;
    QStringList positional;
    // Index 0 is "--record" itself.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        if (arguments[i] == "--device") {
            // A repeated --device is refused rather than letting the last one win.
            if (i + 1 >= arguments.size() || request.device) {
                *error = "--device needs one device identifier (see vesk --devices)";
                return std::nullopt;
            }
            // Stepping over the value here keeps it out of the positional arguments and away from
            // the check for unknown options.
            request.device = arguments[++i];
        } else if (arguments[i].startsWith("--")) {
            *error = "unknown option " + arguments[i] + " for --record";
            return std::nullopt;
        } else {
            positional << arguments[i];
        }
    }
    if (positional.size() != 2) {
        *error = "usage: vesk --record SECONDS FILE [--device ID]";
        return std::nullopt;
    }
    bool isNumber = false;
    request.seconds = positional[0].toDouble(&isNumber);
    if (!isNumber || !std::isfinite(request.seconds) || request.seconds <= 0 ||
        request.seconds > kMaxSeconds) {
        *error = "SECONDS must be a number above 0 and at most " + QString::number(kMaxSeconds) +
                 " (got \"" + positional[0] + "\")";
        return std::nullopt;
    }
    request.file = positional[1];
    if (QFileInfo(request.file).isDir()) {
        *error = request.file + " is a folder; give a file name such as test.wav";
        return std::nullopt;
    }
    return request;
}

// Copies the recording to `target` through a temporary file, so a failure leaves what was
// there before untouched.
bool copyTo(const QString& recording, const QString& target, QString* error) {
    QFile source(recording);
    QSaveFile out(target);
    // The conditions run in this order, and commit() puts the new file in place only after every
    // byte was written. A failure before it returns with the target unchanged.
    if (!source.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly) ||
        out.write(source.readAll()) != source.size() || !out.commit()) {
        *error = out.errorString();
        return false;
    }
    return true;
}

} // namespace

int run(AppContext& context, const QStringList& arguments) {
    QTextStream out(stdout);
    QTextStream err(stderr);
    QString error;
    const std::optional<Request> request = parse(arguments, &error);
    if (!request) {
        err << "vesk: " << error << "\n";
        return 2;
    }

    vesk::AudioInput& input = context.audioInput();
    // The app falls back to the default input quietly; a check of one device must not.
    if (request->device && *request->device != "system" &&
        !AudioDevices::deviceID(input, *request->device)) {
        // When the sources could not be listed, that error is shown instead of blaming the
        // identifier.
        const QString serverError = input.sources().error;
        err << "vesk: "
            << (serverError.isEmpty()
                    ? "no input device \"" + *request->device + "\" (see vesk --devices)"
                    : serverError)
            << "\n";
        return 1;
    }

    vesk::SystemClock clock;
    Recorder recorder(input, clock);
    float peak = 0;
    QObject::connect(&recorder, &Recorder::levelChanged,
                     [&peak](float level) { peak = std::max(peak, level); });
    const Recorder::StartResult started = recorder.start(request->device);
    if (!started.ok()) {
        err << "vesk: " << started.error->description() << "\n";
        return 1;
    }
    QEventLoop loop;
    // Rounded to whole milliseconds: 2.5 s becomes 2500.
    QTimer::singleShot(static_cast<int>(std::lround(request->seconds * 1000)), &loop,
                       &QEventLoop::quit);
    loop.exec();
    const Recorder::Capture capture = recorder.finish();
    loop.processEvents(); // the last levels

    if (capture.kind != Recorder::Capture::Kind::file) {
        err << "vesk: nothing was recorded: the microphone delivered no audio\n";
        return 1;
    }
    const bool copied = copyTo(capture.path, request->file, &error);
    // Removed before the copy's result is looked at, so the recorder's own file goes away whether
    // or not the copy worked.
    QFile::remove(capture.path);
    if (!copied) {
        err << "vesk: could not write " << request->file << ": " << error << "\n";
        return 1;
    }
    const vesk::AudioFormat format = recorder.format();
    // A frame holds one sample for each channel, so frames divided by the sample rate are seconds
    // whatever the channel count: 48000 frames at 16000 Hz print as 3.00 s.
    const std::int64_t frames = recorder.framesWritten();
    out << "Wrote " << frames << " frames ("
        << QString::number(static_cast<double>(frames) / format.sampleRate, 'f', 2) << " s) to "
        << request->file << "\n"
        << "Format: WAV, 16-bit PCM, " << format.sampleRate << " Hz, " << format.channels
        << (format.channels == 1 ? " channel" : " channels") << "\n"
        << "Peak level: " << QString::number(peak, 'f', 2)
        << (peak == 0 ? " (the microphone heard nothing)" : "") << "\n";
    return 0;
}

} // namespace vesk::RecordCommand
