// Measures how long a dictation takes from the moment the user lets go of the key until its
// text is written: the real dictation controller, recorder, PocketSphinx recogniser, cleanup
// and history, with flite sentences of about 3 s played into the recorder at a speaker's pace
// and an inserter that records when the text arrives. Runs every sentence twice: recognised
// while it is spoken (live, as the app does) and from the file after the release. Prints each
// dictation, the medians (live_median_ms, file_median_ms; release_to_text_ms is the app's way,
// live) and where the time goes; then Whisper's release-to-text with the real base model
// (scripts/test-model; a base-sized model of random weights when it is not installed), on 2
// threads, loaded before the dictations as the app loads it at key-down: as the app decodes
// (whisper_release_to_text_ms, a window fitted to the clip, next to the live figure) and with
// the whole 30 s window (whisper_whole_window_release_to_text_ms). Also how
// long a press takes until the recorder runs (press_to_recording_ms), with the permissions read
// as the app reads them, next to one look at the desktop's services (permission_read_ms), which
// is what every press would wait for if it asked them. Needs the test desktop (run it inside
// scripts/test-session), whose services grant the permissions.
// Usage: bench_dictation [--runs N] [--voice NAME] [--no-whisper] [--whisper-model FILE]
//                        [--whisper-threads N]
#include "app/DictationController.h"
#include "app/DictationLog.h"
#include "audio/Recorder.h"
#include "base/AppFiles.h"
#include "base/Executor.h"
#include "dictionary/WordDictionary.h"
#include "history/HistoryStore.h"
#include "insert/TextInserter.h"
#include "linux/LinuxPermissionsProbe.h"
#include "linux/PocketSphinxBackend.h"
#include "linux/SpeechAudioReader.h"
#include "platform/QtScheduler.h"
#include "state/AppState.h"
#include "state/PermissionCache.h"
#include "state/Prefs.h"
#include "state/QSettingsStore.h"
#include "stt/MultiLocaleRecognizer.h"
#include "stt/SpeechAvailability.h"
#include "stt/SpeechTranscriber.h"
#include "stt/WhisperModelFolder.h"
#include "stt/WhisperModels.h"
#include "whisper/WhisperPipeline.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <mutex>
#include <thread>
#include <vector>

using namespace vesk;
using SteadyClock = std::chrono::steady_clock;

namespace {

const QStringList kSentences = {
    "Please send the quarterly report to the finance team before Friday.",
    "Can you call me back when you get this message.",
    "The weather is lovely today so we will walk to the park.",
    "I would like to order two coffees and a sandwich please.",
    "Remember to buy milk, bread and eggs on the way home.",
    "The meeting has been moved to Thursday afternoon.",
    "Thank you for your help with the project last week.",
    "Could you please close the window in the kitchen.",
    "I think we should review the budget again next month.",
    "Let me know if you have any questions about the contract.",
    "We need to fix the printer before the presentation.",
    "Turn left at the next corner and drive straight ahead.",
};

constexpr AudioFormat kFormat{16000, 1};

// A microphone that plays the current sentence, then silence, in buffers of the requested size
// at the pace of real time, from its own thread, as the audio server's thread would.
class PacedAudioInput final : public AudioInput {
  public:
    std::vector<std::int16_t> sentence;

    AudioSourceList sources() override { return {{{"bench", "Bench microphone", true}}, {}}; }
    OpenResult open(const QString&, int framesPerBuffer, CaptureCallbacks callbacks) override {
        return {std::make_unique<Capture>(sentence, framesPerBuffer, std::move(callbacks)),
                OpenError::none,
                {}};
    }

  private:
    class Capture final : public AudioCapture {
      public:
        Capture(std::vector<std::int16_t> samples, int frames, CaptureCallbacks callbacks)
            : samples_(std::move(samples)), frames_(frames), callbacks_(std::move(callbacks)) {}
        ~Capture() override { stop(); }
        AudioFormat deviceFormat() const override { return kFormat; }
        AudioFormat streamFormat() const override { return kFormat; }
        bool start(QString*) override {
            thread_ = std::thread([this] { run(); });
            return true;
        }
        void stop() override {
            stopping_ = true;
            if (thread_.joinable())
                thread_.join();
        }

      private:
        void run() {
            const auto period =
                std::chrono::microseconds(1'000'000LL * frames_ / kFormat.sampleRate);
            auto due = SteadyClock::now();
            std::vector<std::int16_t> buffer(static_cast<std::size_t>(frames_));
            for (std::size_t at = 0; !stopping_; at += buffer.size()) {
                due += period; // a buffer is delivered once it has been "spoken"
                std::this_thread::sleep_until(due);
                std::fill(buffer.begin(), buffer.end(), std::int16_t{0});
                if (at < samples_.size()) {
                    const std::size_t n = std::min(buffer.size(), samples_.size() - at);
                    std::copy_n(samples_.begin() + static_cast<std::ptrdiff_t>(at), n,
                                buffer.begin());
                }
                if (!stopping_)
                    callbacks_.onBuffer(buffer, kFormat);
            }
        }

        std::vector<std::int16_t> samples_;
        int frames_;
        CaptureCallbacks callbacks_;
        std::thread thread_;
        std::atomic<bool> stopping_{false};
    };
};

// Writes nothing anywhere; notes what arrived and when.
class RecordingInsertion final : public InsertionBackend {
  public:
    std::optional<SteadyClock::time_point> writtenAt;
    QString text;

    std::optional<FocusedWindow> focusedWindow() override { return FocusedWindow{1, 1, "bench"}; }
    QString textBeforeCaret() override { return {}; }
    WriteResult writeViaAccessibility(const QString& written) override {
        writtenAt = SteadyClock::now();
        text = written;
        return WriteResult::done();
    }
    WriteResult type(const QString&) override { return WriteResult::failed("unused"); }
    WriteResult paste(const QString&) override { return WriteResult::failed("unused"); }
};

// The transcriber, listening while the user speaks or not: the two ways of one run.
class TwoWays final : public DictationRecognition {
  public:
    explicit TwoWays(SpeechTranscriber& transcriber) : transcriber_(transcriber) {}
    bool live = true;

    void recognise(const DictationRequest& request, Completion completion) override {
        transcriber_.recognise(request, std::move(completion));
    }
    AudioTap startListening() override { return live ? transcriber_.startListening() : nullptr; }
    void stopListening() override { transcriber_.stopListening(); }

  private:
    SpeechTranscriber& transcriber_;
};

// Processor time of the whole process so far, in seconds.
double processCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

void runEventsFor(std::chrono::milliseconds duration) {
    QEventLoop loop;
    QTimer::singleShot(duration, &loop, &QEventLoop::quit);
    loop.exec();
}

bool runEventsUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto deadline = SteadyClock::now() + limit;
    while (!done() && SteadyClock::now() < deadline)
        runEventsFor(std::chrono::milliseconds(2));
    return done();
}

double ms(SteadyClock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

struct Stats {
    std::vector<double> values;
    double median() const {
        std::vector<double> v = values;
        std::sort(v.begin(), v.end());
        return v.empty() ? 0 : v[v.size() / 2];
    }
    double min() const {
        return values.empty() ? 0 : *std::min_element(values.begin(), values.end());
    }
    double max() const {
        return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
    }
};

std::vector<int> tokensOf(const std::vector<whisper::SegmentResult>& segments) {
    std::vector<int> tokens;
    for (const auto& segment : segments)
        tokens.insert(tokens.end(), segment.tokens.begin(), segment.tokens.end());
    return tokens;
}

// The words written, without the timestamps (which differ between window sizes).
std::string textOf(const std::vector<whisper::SegmentResult>& segments) {
    std::string text;
    for (const auto& segment : segments)
        text += segment.text;
    return text;
}

// The real model scripts/test-model installs, unless --whisper-model names another; nothing
// when neither is there.
QString realWhisperModel(const QString& chosen) {
    QString path = chosen;
    if (path.isEmpty())
        path = qEnvironmentVariable("VESK_TEST_WHISPER_MODEL");
    if (path.isEmpty())
        path = WhisperModelFolder::path(AppFiles::supportDirectory(), QStringLiteral("ggml-base")) +
               QStringLiteral("/ggml-base.bin");
    return QFileInfo(path).isFile() ? path : QString();
}

// Whisper after the release: the tail, then the recording decoded by the model that was loaded
// at key-down, with the app's decoding options (cleanup and insertion take a few milliseconds
// and are left out). Each recording is decoded as the app decodes it (in a window fitted to the
// recording) and in the whole 30 s window, and their texts compared.
bool benchWhisper(QTextStream& out, const QTemporaryDir& dir,
                  const std::vector<std::vector<std::int16_t>>& sentences, int runs,
                  const QString& chosenModel, int threads, double liveReleaseToTextMs) {
    QString model = realWhisperModel(chosenModel);
    const bool real = !model.isEmpty();
    if (!real) {
        if (!chosenModel.isEmpty()) {
            out << "no Whisper model at " << chosenModel << "\n";
            return false;
        }
        model = dir.filePath("base-random.bin");
        if (QProcess::execute("/usr/bin/python3",
                              {VESK_SOURCE_DIR "/tests/fixtures/whisper/make_model.py", model,
                               "--type", "f16", "--preset", "base"}) != 0) {
            out << "could not make the random-weight Whisper model (python3 with numpy)\n";
            return false;
        }
    }
    auto loaded = whisper::WhisperPipeline::load(model.toStdString(), threads);
    if (!loaded) {
        out << "the Whisper model did not load: " << loaded.error().message.c_str() << "\n";
        return false;
    }
    const whisper::WhisperPipeline& pipeline = *loaded.value();
    const whisper::DecodingOptions appOptions =
        SpeechTranscriber::transcribeOptions(QString("en"), whisper::kMaxTokenContext);
    whisper::DecodingOptions wholeWindow = appOptions;
    wholeWindow.fittedWindowMargin.reset();
    const double tailMs = static_cast<double>(DictationController::kTailCapture.count());

    Stats full, sized, encode, decode, sizedEncode, sizedDecode, tokens, temperature;
    int matching = 0, givenUp = 0;
    for (int i = 0; i < runs; ++i) {
        // What the recorder keeps: the sentence, the moment before the release, the tail.
        std::vector<float> samples;
        for (const std::int16_t sample : sentences[static_cast<std::size_t>(i)])
            samples.push_back(static_cast<float>(sample) / 32768.0f);
        samples.resize(samples.size() + kFormat.sampleRate * 400 / 1000, 0.0f);
        const double seconds = static_cast<double>(samples.size()) / kFormat.sampleRate;

        std::vector<int> tokenRuns[2];
        std::string texts[2];
        for (const bool fitted : {false, true}) {
            whisper::TranscriptionStats stats;
            const auto started = SteadyClock::now();
            const auto segments =
                pipeline.transcribe(samples, fitted ? appOptions : wholeWindow, {}, &stats);
            const double elapsed = ms(SteadyClock::now() - started);
            if (!segments) {
                out << "Whisper failed: " << segments.error().message.c_str() << "\n";
                return false;
            }
            tokenRuns[fitted] = tokensOf(segments.value());
            texts[fitted] = textOf(segments.value());
            (fitted ? sized : full).values.push_back(tailMs + elapsed);
            (fitted ? sizedEncode : encode).values.push_back(stats.encodeMs);
            (fitted ? sizedDecode : decode).values.push_back(stats.decodeMs + stats.melMs);
            givenUp += fitted && stats.fittedWindowGivenUp ? 1 : 0;
            if (!fitted) {
                tokens.values.push_back(static_cast<double>(tokenRuns[0].size()));
                double highest = 0;
                for (const auto& segment : segments.value())
                    highest = std::max(highest, segment.temperature);
                temperature.values.push_back(highest);
            }
        }
        const bool same = texts[0] == texts[1];
        matching += same ? 1 : 0;
        out << QString::asprintf("whisper %2d  audio %.2f s  release->text %6.0f ms, with the "
                                 "window fitted to the clip %6.0f ms  tokens %zu  %s\n",
                                 i + 1, seconds, full.values.back(), sized.values.back(),
                                 tokenRuns[0].size(), same ? "same text" : "text differs");
    }
    out << "\nWhisper "
        << (real ? QFileInfo(model).fileName() : QStringLiteral("base (random weights, f16)"))
        << QString::asprintf(", %d threads, app decoding options (%d-token limit, temperature "
                             "fallback):\n",
                             pipeline.threads(), whisper::kMaxTokenContext);
    out << QString::asprintf("  whole window:  encode median %.0f ms, mel+decode median %.0f ms, "
                             "tokens median %.0f, highest temperature median %.1f\n",
                             encode.median(), decode.median(), tokens.median(),
                             temperature.median());
    out << QString::asprintf("  fitted window: encode median %.0f ms, mel+decode median %.0f ms; "
                             "same text in %d of %d clips; given up for the whole window in %d\n",
                             sizedEncode.median(), sizedDecode.median(), matching, runs, givenUp);
    out << "whisper_model: " << (real ? model : QStringLiteral("random weights")) << "\n";
    out << QString::asprintf("whisper_median_ms: %.0f\n", full.median());
    out << QString::asprintf("whisper_sized_context_median_ms: %.0f\n", sized.median());
    out << QString::asprintf("whisper_whole_window_release_to_text_ms: %.0f\n", full.median());
    out << QString::asprintf("whisper_release_to_text_ms: %.0f\n", sized.median());
    out << QString::asprintf("whisper_vs_live_release_to_text: %.2f\n",
                             liveReleaseToTextMs > 0 ? sized.median() / liveReleaseToTextMs : 0);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    const QStringList args = app.arguments();
    const auto option = [&](const QString& name, const QString& fallback) {
        const qsizetype at = args.indexOf(name);
        return at >= 0 && at + 1 < args.size() ? args[at + 1] : fallback;
    };
    const int runs = option("--runs", "10").toInt();
    const QString voice = option("--voice", "rms");
    const bool withWhisper = !args.contains("--no-whisper");

    QTemporaryDir dir;
    std::vector<std::vector<std::int16_t>> sentences;
    for (int i = 0; i < runs; ++i) {
        const QString path = dir.filePath(QString("s%1.wav").arg(i));
        if (QProcess::execute("flite", {"-voice", voice, "-t", kSentences[i % kSentences.size()],
                                        "-o", path}) != 0) {
            out << "flite failed (is the flite package installed?)\n";
            return 1;
        }
        sentences.push_back(SpeechAudioReader::readMono16k(path).samples);
    }

    QtScheduler scheduler;
    QSettingsStore store(dir.filePath("Vesk.conf"));
    Prefs prefs(store, WhisperModels::recommendedDefault());
    prefs.setLocaleID("en-US");
    prefs.setSoundsEnabled(false);
    WordDictionary dictionary(dir.filePath("dictionary.json"));
    HistoryStore history(dir.filePath("history.json"));
    PocketSphinxBackend backend;
    SpeechAvailability availability(backend);
    // The permissions as the app reads them: a press answers from what the desktop's services
    // last said, and they are asked again in the background.
    LinuxPermissionsProbe desktop;
    PermissionCache permissions(desktop);
    AppState state(prefs, permissions, availability, scheduler);
    if (!state.micGranted() || !state.accessibilityGranted()) {
        out << "the desktop grants no microphone or accessibility: run inside "
               "scripts/test-session\n";
        return 1;
    }
    // The reference: what asking the desktop's services at every press would cost.
    Stats permissionRead;
    for (int i = 0; i < 5; ++i) {
        const auto started = SteadyClock::now();
        desktop.read();
        permissionRead.values.push_back(ms(SteadyClock::now() - started));
    }
    PacedAudioInput microphone;
    Recorder recorder(microphone, scheduler.clock());
    MultiLocaleRecognizer recognizer(backend);

    // Cleanup runs as a job of the transcriber's executor: timing that job times the cleanup.
    std::mutex cleanupLock;
    std::vector<double> cleanupTimes;
    Executor pool = threadPoolExecutor();
    Executor timedPool = [&](std::function<void()> job) {
        pool([&, job = std::move(job)] {
            const auto started = SteadyClock::now();
            job();
            std::lock_guard lock(cleanupLock);
            cleanupTimes.push_back(ms(SteadyClock::now() - started));
        });
    };
    SpeechTranscriber transcriber(recognizer, prefs, dictionary, nullptr, {}, timedPool);
    TwoWays ways(transcriber);
    RecordingInsertion insertion;
    TextInserter inserter(insertion);
    DictationController controller({state, prefs, recorder, ways, inserter, history, scheduler});
    DictationLog log(state, false);
    QObject::connect(&controller, &DictationController::dictationStarted, &log,
                     &DictationLog::started);
    QObject::connect(&controller, &DictationController::dictationEnded, &log, &DictationLog::ended);
    std::optional<DictationLog::Summary> summary;
    QObject::connect(&log, &DictationLog::written,
                     [&](const DictationLog::Summary& s) { summary = s; });

    // As at start-up: the model loads and warms up before the first dictation.
    const auto loadStarted = SteadyClock::now();
    recognizer.prepare(prefs.recognizerLocales());
    if (!runEventsUntil([&] { return backend.modelLoadSeconds("en-US").has_value(); },
                        std::chrono::seconds(60))) {
        out << "the en-US model did not load (is pocketsphinx-en-us installed?)\n";
        return 1;
    }
    const double loadMs = ms(SteadyClock::now() - loadStarted);

    struct Way {
        Stats pressToRecording, releaseToText, tail, recognition, cleanup, insertionTimes,
            audioSeconds;
        double cpuSecondsWhileSpeaking = 0;
        int written = 0;
    };
    const auto dictate = [&](bool live, Way& way) -> bool {
        ways.live = live;
        for (int i = 0; i < runs; ++i) {
            microphone.sentence = sentences[static_cast<std::size_t>(i)];
            insertion.writtenAt.reset();
            summary.reset();
            const double seconds =
                static_cast<double>(microphone.sentence.size()) / kFormat.sampleRate;
            way.audioSeconds.values.push_back(seconds);
            std::size_t cleanupsBefore;
            {
                std::lock_guard lock(cleanupLock);
                cleanupsBefore = cleanupTimes.size();
            }

            const double cpuBefore = processCpuSeconds();
            const auto pressed = SteadyClock::now();
            controller.beginHold(false);
            if (state.phase() != Phase::recording) {
                out << "dictation " << i + 1 << " did not start: " << state.status() << "\n";
                return false;
            }
            way.pressToRecording.values.push_back(ms(SteadyClock::now() - pressed));
            // Let go a moment after the last word has reached the recorder.
            runEventsFor(std::chrono::milliseconds(static_cast<int>(seconds * 1000) + 150));
            way.cpuSecondsWhileSpeaking += processCpuSeconds() - cpuBefore;
            const auto released = SteadyClock::now();
            controller.endHold();
            if (!runEventsUntil([&] { return summary.has_value(); }, std::chrono::seconds(60))) {
                out << "dictation " << i + 1 << " did not end\n";
                return false;
            }
            double cleanupMs = 0;
            {
                std::lock_guard lock(cleanupLock);
                if (cleanupTimes.size() > cleanupsBefore)
                    cleanupMs = cleanupTimes.back();
            }
            if (!insertion.writtenAt) {
                out << QString::asprintf("%2d  nothing written: %s\n", i + 1,
                                         qPrintable(summary->status));
                continue;
            }
            ++way.written;
            const double total = ms(*insertion.writtenAt - released);
            const double recognitionMs = static_cast<double>(summary->recognition->count());
            way.releaseToText.values.push_back(total);
            way.tail.values.push_back(static_cast<double>(summary->tail->count()));
            way.recognition.values.push_back(recognitionMs - cleanupMs);
            way.cleanup.values.push_back(cleanupMs);
            way.insertionTimes.values.push_back(static_cast<double>(summary->insertion->count()));
            out << QString::asprintf("%s %2d  audio %.2f s  release->text %6.0f ms  tail %3lld  "
                                     "recognition+cleanup %5.0f  cleanup %.1f  %s\n",
                                     live ? "live" : "file", i + 1, seconds, total,
                                     static_cast<long long>(summary->tail->count()), recognitionMs,
                                     cleanupMs, qPrintable(insertion.text));
            runEventsFor(std::chrono::milliseconds(300)); // the user pauses between dictations
        }
        return true;
    };
    Way live, file;
    if (!dictate(true, live) || !dictate(false, file))
        return 1;

    out << "\nbench_dictation: PocketSphinx en-US, flite voice " << voice << ", build "
        << VESK_BUILD_TYPE << ", " << QThread::idealThreadCount() << " cores; model load + "
        << QString::number(loadMs, 'f', 0) << " ms before the first dictation\n";
    const auto line = [&](const char* name, const Stats& s) {
        out << QString::asprintf("  %-12s median %7.1f ms  (min %7.1f, max %7.1f)\n", name,
                                 s.median(), s.min(), s.max());
    };
    for (const auto& [name, way] : {std::pair<const char*, const Way&>{"live", live},
                                    std::pair<const char*, const Way&>{"file", file}}) {
        double audioTotal = 0;
        for (const double seconds : way.audioSeconds.values)
            audioTotal += seconds;
        out << QString::asprintf("%s: %d of %d dictations wrote text; audio %.1f-%.1f s each; "
                                 "processor while speaking %.2f s per second of speech\n",
                                 name, way.written, runs, way.audioSeconds.min(),
                                 way.audioSeconds.max(), way.cpuSecondsWhileSpeaking / audioTotal);
        out << "where the time goes after the release (" << name << "):\n";
        line("tail", way.tail);
        line("recognition", way.recognition);
        line("cleanup", way.cleanup);
        line("insertion", way.insertionTimes);
    }
    Stats pressToRecording = live.pressToRecording;
    pressToRecording.values.insert(pressToRecording.values.end(),
                                   file.pressToRecording.values.begin(),
                                   file.pressToRecording.values.end());
    out << QString::asprintf("press_to_recording_ms: %.1f\n", pressToRecording.median());
    out << QString::asprintf("permission_read_ms: %.1f\n", permissionRead.median());
    out << QString::asprintf("release_to_text_ms: %.0f\n", live.releaseToText.median());
    out << QString::asprintf("live_median_ms: %.0f\n", live.releaseToText.median());
    out << QString::asprintf("file_median_ms: %.0f\n", file.releaseToText.median());
    out.flush();
    if (withWhisper &&
        !benchWhisper(out, dir, sentences, runs, option("--whisper-model", QString()),
                      option("--whisper-threads", "2").toInt(), live.releaseToText.median()))
        return 1;
    return live.releaseToText.values.empty() || file.releaseToText.values.empty() ? 1 : 0;
}
