// What recording costs. Run under scripts/test-session (needs an audio server):
//   scripts/test-session build/bench/recorder/bench_recorder
// Prints, for a continuously running 48 kHz stereo source and the 16 kHz mono pipe microphone:
// the time from Recorder::start() to the first buffer written, and the process CPU time per
// second of audio captured; and offline, the cost per second of audio of the capture thread's
// work (level + WAV write) with the header kept current after each buffer and without.
#include "audio/Recorder.h"
#include "audio/WavWriter.h"
#include "linux/PulseAudioInput.h"
#include "platform/QtScheduler.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <numeric>
#include <vector>

using namespace vesk;

namespace {

// Counts CPU time over all threads of the process, so the capture thread is included and time
// spent asleep is not. Only the difference between two readings is used.
double cpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Waits up to 10 s and returns what pactl printed. For load-module that is the new module's index,
// trimmed of its newline so that it can be handed back to unload-module.
QString pactl(const QStringList& arguments) {
    QProcess process;
    process.start("pactl", arguments);
    process.waitForFinished(10000);
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

struct Stats {
    double median, min, max;
};
// Takes its own copy to sort, leaving the caller's order alone. The list must not be empty. The
// median is the element at size / 2: the third of 5, the eighth of 15.
Stats stats(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return {values[values.size() / 2], values.front(), values.back()};
}

// Runs the main thread's event loop (where levels arrive) for a while without spinning.
void waitEvents(int milliseconds) {
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

// Start-to-first-buffer latency over `repetitions` recordings from `source`; `feed` (may be
// empty) is called right after start() for sources that only deliver what is written to them.
std::vector<double> firstBufferMs(vesk::PulseAudioInput& input, const QString& source,
                                  int repetitions, const std::function<void()>& feed) {
    vesk::SystemClock clock;
    std::vector<double> results;
    for (int i = 0; i < repetitions; ++i) {
        Recorder recorder(input, clock);
        QElapsedTimer timer;
        timer.start();
        const auto started = recorder.start(source);
        if (!started.ok()) {
            std::printf("  start failed: %s\n", qPrintable(started.error->description()));
            return results;
        }
        // The clock is already running, so the time the feed takes is part of the latency.
        if (feed)
            feed();
        // Polls every 200 µs, which bounds how finely the latency can be read, and gives up after
        // 5 s. The event loop doesn't run meanwhile, so the frame count has to advance on another
        // thread.
        while (recorder.framesWritten() == 0 && timer.elapsed() < 5000)
            QThread::usleep(200);
        results.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        recorder.cancel();
        // Lets events queued for this thread be handled before the next repetition starts.
        waitEvents(20);
    }
    return results;
}

void liveCapture(vesk::PulseAudioInput& input, const QString& source, int seconds) {
    vesk::SystemClock clock;
    Recorder recorder(input, clock);
    int levels = 0;
    QObject::connect(&recorder, &Recorder::levelChanged, [&levels](float) { ++levels; });
    const auto started = recorder.start(source);
    if (!started.ok()) {
        std::printf("  start failed: %s\n", qPrintable(started.error->description()));
        return;
    }
    waitEvents(300); // past the start-up
    const double cpu0 = cpuSeconds();
    // Frames and CPU time are both taken as differences over the same window, so the cost of
    // starting up enters neither.
    const std::int64_t frames0 = recorder.framesWritten();
    waitEvents(seconds * 1000);
    const double cpu = cpuSeconds() - cpu0;
    const std::int64_t frames = recorder.framesWritten() - frames0;
    const vesk::AudioFormat format = recorder.format();
    // A frame holds one sample per channel, so the channel count plays no part: 240000 frames at
    // 48000 Hz are 5 s.
    const double audioSeconds = static_cast<double>(frames) / format.sampleRate;
    recorder.cancel();
    // 0.02 s of CPU over 5 s of audio prints as 4 ms per second, or 0.4 % of a core.
    std::printf("  live capture %d Hz x %d ch: %.2f s of audio, %.2f ms CPU per second of audio "
                "(%.3f%% of one core), %d level updates\n",
                format.sampleRate, format.channels, audioSeconds, 1000 * cpu / audioSeconds,
                100 * cpu / audioSeconds, levels);
}

// The capture thread's own work per second of 48 kHz stereo audio, without any server.
void offlineAppend(const QString& folder) {
    constexpr int kRate = 48000, kChannels = 2, kSeconds = 60;
    // Samples are interleaved, so the buffer needs one per channel for each frame.
    std::vector<std::int16_t> buffer(Recorder::kFramesPerBuffer * kChannels);
    // Filled once and reused, so making the signal costs nothing inside the measurements. The
    // amplitude of 8000 stays well within 16 bits.
    for (std::size_t i = 0; i < buffer.size(); ++i)
        buffer[i] = static_cast<std::int16_t>(8000 * std::sin(static_cast<double>(i) * 0.01));
    // Integer division drops the last partial buffer: with 2048 frames, 2880000 / 2048 gives 1406
    // buffers, a hair under 60 s.
    const int buffers = kSeconds * kRate / Recorder::kFramesPerBuffer;

    // Times only the perBuffer calls. before() and after() fall outside the two CPU readings, so
    // opening and closing files isn't charged to the writes.
    auto run = [&](const char* what, const std::function<void()>& perBuffer,
                   const std::function<void()>& before, const std::function<void()>& after) {
        std::vector<double> perSecond;
        for (int rep = 0; rep < 5; ++rep) {
            before();
            const double cpu0 = cpuSeconds();
            for (int b = 0; b < buffers; ++b)
                perBuffer();
            const double cpu = cpuSeconds() - cpu0;
            after();
            // Microseconds per second of audio: 0.03 s of CPU for the 60 s comes to 500.
            perSecond.push_back(1e6 * cpu / kSeconds);
        }
        const Stats s = stats(perSecond);
        std::printf("  %-44s %7.1f us CPU per second of audio (min %.1f, max %.1f)\n", what,
                    s.median, s.min, s.max);
    };

    // Collects the levels so that the calls have a result somebody uses; see the check at the end.
    float sink = 0;
    run(
        "level of a buffer", [&] { sink += Recorder::level(buffer, kChannels); }, [] {}, [] {});

    const QString path = folder + "/bench.wav";
    WavWriter writer;
    run(
        "WAV write, header current after each buffer", [&] { writer.write(buffer); },
        [&] {
            // Each repetition starts from a new file, so earlier ones can't influence it by their
            // size.
            QFile::remove(path);
            writer.open(path, {kRate, kChannels});
        },
        [&] { writer.close(); });

    // Captured by reference in all three lambdas: before() opens the handle, perBuffer writes
    // through it and after() closes it.
    SNDFILE* plain = nullptr;
    run(
        "WAV write, header only at close",
        [&] { sf_write_short(plain, buffer.data(), static_cast<sf_count_t>(buffer.size())); },
        [&] {
            QFile::remove(path);
            // When writing, libsndfile takes the rate, channels and format from this struct, so
            // they must be set before sf_open().
            SF_INFO info{};
            info.samplerate = kRate;
            info.channels = kChannels;
            info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
            plain = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
        },
        [&] { sf_close(plain); });
    QFile::remove(path);
    // Reading the sum gives the level calls a visible use, so an optimising build can't discard
    // them as dead work.
    if (sink < 0)
        std::printf("%f\n", sink);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir temp;
    // Set before any audio object exists and before pactl is run, so that they all see the
    // temporary folder, which is removed with its contents when main returns.
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(temp.path()));
#ifdef NDEBUG
    const char* buildType = "optimised (NDEBUG)";
#else
    const char* buildType = "debug";
#endif
    std::printf("Recorder benchmark, %s build, %d CPUs, buffers of %d frames\n", buildType,
                QThread::idealThreadCount(), Recorder::kFramesPerBuffer);

    std::printf("Capture thread work, offline (48000 Hz x 2 ch, 60 s, 5 repetitions):\n");
    offlineAppend(temp.path());

    // Having neither variable counts as a normal offline run and exits with 0. If one is set but
    // the server can't be reached, the check below exits with 1.
    if (qEnvironmentVariableIsEmpty("PULSE_SERVER") && qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::printf("No audio server: run under scripts/test-session for the live figures.\n");
        return 0;
    }
    vesk::PulseAudioInput input;
    if (!input.sources().error.isEmpty()) {
        std::printf("No audio server: %s\n", qPrintable(input.sources().error));
        return 1;
    }

    // A source that runs continuously like a real microphone.
    const QString sine = "vesk_bench_sine";
    // The index is kept because the module lives in the server, not in this process, and has to be
    // unloaded by hand at the end.
    const QString sineModule =
        pactl({"load-module", "module-sine-source", "source_name=" + sine, "rate=48000"});
    const QString fifo = temp.path() + "/bench.fifo";
    const QString pipe = "vesk_bench_pipe";
    const QString pipeModule = pactl({"load-module", "module-pipe-source", "source_name=" + pipe,
                                      "file=" + fifo, "format=s16le", "rate=16000", "channels=1"});

    constexpr int kRepetitions = 15;
    std::printf("Start to first buffer written (%d repetitions):\n", kRepetitions);
    // No feed is needed, since this source produces audio by itself. A buffer must fill before it
    // can be written, and 2048 frames at 48000 Hz take 42.7 ms.
    const Stats sineStats = stats(firstBufferMs(input, sine, kRepetitions, {}));
    std::printf("  sine source 48000 Hz (2048 frames = 42.7 ms): median %.1f ms, min %.1f, "
                "max %.1f\n",
                sineStats.median, sineStats.min, sineStats.max);
    // Exactly one buffer per start, so nothing is left in the pipe for the next repetition.
    const std::vector<char> oneBuffer(Recorder::kFramesPerBuffer * 2, 1);
    const Stats pipeStats = stats(firstBufferMs(input, pipe, kRepetitions, [&] {
        // Opened anew for each repetition and closed on leaving the lambda. Unbuffered, so the
        // bytes go to the pipe at once instead of waiting in QFile.
        QFile out(fifo);
        if (out.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            out.write(oneBuffer.data(), static_cast<qint64>(oneBuffer.size()));
    }));
    std::printf("  pipe microphone 16000 Hz, one buffer written at start: median %.1f ms, "
                "min %.1f, max %.1f\n",
                pipeStats.median, pipeStats.min, pipeStats.max);

    std::printf("CPU time of the whole process while recording (5 s):\n");
    liveCapture(input, sine, 5);

    pactl({"unload-module", sineModule});
    pactl({"unload-module", pipeModule});
    return 0;
}
