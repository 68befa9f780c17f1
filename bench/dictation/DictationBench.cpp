// Measures how long a dictation takes from the moment the user lets go of the key until its
// text is written: the real dictation controller, recorder, PocketSphinx recogniser, cleanup
// and history, with flite sentences of about 3 s played into the recorder at a speaker's pace
// and an inserter that records when the text arrives. Prints each dictation, then
// release_to_text_ms (the median) and where the time goes.
// Usage: bench_dictation [--runs N] [--voice NAME]
#include "app/DictationController.h"
#include "app/DictationWindows.h"
#include "app/Sound.h"
#include "audio/Recorder.h"
#include "base/Executor.h"
#include "dictionary/WordDictionary.h"
#include "history/HistoryStore.h"
#include "hotkey/HotKeyCenter.h"
#include "insert/TextInserter.h"
#include "platform/PermissionsProbe.h"
#include "platform/QtScheduler.h"
#include "platform/linux/PocketSphinxBackend.h"
#include "platform/linux/SpeechAudioReader.h"
#include "state/AppState.h"
#include "state/Prefs.h"
#include "state/QSettingsStore.h"
#include "stt/MultiLocaleRecognizer.h"
#include "stt/SpeechAvailability.h"
#include "stt/SpeechTranscriber.h"
#include "stt/TextTranslator.h"
#include "stt/WhisperModels.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

using namespace vesk;
using SteadyClock = std::chrono::steady_clock;

namespace {

// The benchmark dictates in transcribe mode: nothing is ever translated.
class NoTranslator final : public TextTranslator {
  public:
    void translate(const QString&, const std::optional<QString>&, const QString& target,
                   Completion completion) override {
        completion(RecognitionFailure(VeskSpeechError::translationUnavailable(target)));
    }
    QString name() const override { return QStringLiteral("none"); }
};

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
    WriteResult writeViaAccessibility(const QString& written) override {
        writtenAt = SteadyClock::now();
        text = written;
        return WriteResult::done();
    }
    WriteResult type(const QString&) override { return WriteResult::failed("unused"); }
    WriteResult paste(const QString&) override { return WriteResult::failed("unused"); }
};

class AllGranted final : public PermissionsProbe {
  public:
    PermissionGrants read() override { return {true, true, true}; }
};

class IdleKeys final : public KeyEventSource {
  public:
    bool start() override { return true; }
    void stop() override {}
    bool isRunning() const override { return true; }
    QString name() const override { return "none"; }
};

class Silent final : public SoundPlayer {
  public:
    bool play(const QString&) override { return true; }
    bool eventSoundsEnabled() override { return false; }
};

class NoWindows final : public DictationWindows {
  public:
    void onBarVisibilityChange(bool) override {}
    void showHubOnHome() override {}
};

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
    AllGranted permissions;
    AppState state(prefs, permissions, availability, scheduler);
    Silent silent;
    Sound sound(prefs, silent);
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
    NoTranslator translator;
    RecordingInsertion insertion;
    TextInserter inserter(insertion);
    IdleKeys keys;
    HotKeyCenter hotKeys(keys, scheduler);
    NoWindows windows;
    DictationController controller({state, prefs, dictionary, history, recorder, transcriber,
                                    translator, inserter, hotKeys, keys, sound, windows,
                                    scheduler});
    std::optional<DictationLog::Summary> summary;
    controller.log().onEnded = [&](const DictationLog::Summary& s) { summary = s; };

    // As at start-up: the model loads and warms up before the first dictation.
    const auto loadStarted = SteadyClock::now();
    recognizer.prepare(prefs.recognizerLocales());
    if (!runEventsUntil([&] { return backend.modelLoadSeconds("en-US").has_value(); },
                        std::chrono::seconds(60))) {
        out << "the en-US model did not load (is pocketsphinx-en-us installed?)\n";
        return 1;
    }
    const double loadMs = ms(SteadyClock::now() - loadStarted);

    Stats releaseToText, tail, recognition, cleanup, insertionTimes, audioSeconds;
    for (int i = 0; i < runs; ++i) {
        microphone.sentence = sentences[static_cast<std::size_t>(i)];
        insertion.writtenAt.reset();
        summary.reset();
        const double seconds = static_cast<double>(microphone.sentence.size()) / kFormat.sampleRate;
        audioSeconds.values.push_back(seconds);
        std::size_t cleanupsBefore;
        {
            std::lock_guard lock(cleanupLock);
            cleanupsBefore = cleanupTimes.size();
        }

        controller.beginHold(false);
        // Let go a moment after the last word has reached the recorder.
        runEventsFor(std::chrono::milliseconds(static_cast<int>(seconds * 1000) + 150));
        const auto released = SteadyClock::now();
        controller.endHold();
        if (!runEventsUntil([&] { return summary.has_value(); }, std::chrono::seconds(60))) {
            out << "dictation " << i + 1 << " did not end\n";
            return 1;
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
        const double total = ms(*insertion.writtenAt - released);
        const double recognitionMs = static_cast<double>(summary->recognition->count());
        releaseToText.values.push_back(total);
        tail.values.push_back(static_cast<double>(summary->tail->count()));
        recognition.values.push_back(recognitionMs - cleanupMs);
        cleanup.values.push_back(cleanupMs);
        insertionTimes.values.push_back(static_cast<double>(summary->insertion->count()));
        out << QString::asprintf("%2d  audio %.2f s  release->text %6.0f ms  tail %3lld  "
                                 "recognition+cleanup %5.0f  cleanup %.1f  %s\n",
                                 i + 1, seconds, total,
                                 static_cast<long long>(summary->tail->count()), recognitionMs,
                                 cleanupMs, qPrintable(insertion.text));
        runEventsFor(std::chrono::milliseconds(300)); // the user pauses between dictations
    }

    out << "\nbench_dictation: PocketSphinx en-US, flite voice " << voice << ", build "
        << VESK_BUILD_TYPE << ", " << QThread::idealThreadCount() << " cores; model load + "
        << QString::number(loadMs, 'f', 0) << " ms before the first dictation\n";
    out << QString::asprintf("dictations: %zu of %d wrote text; audio %.1f-%.1f s each\n",
                             releaseToText.values.size(), runs, audioSeconds.min(),
                             audioSeconds.max());
    const auto line = [&](const char* name, const Stats& s) {
        out << QString::asprintf("  %-12s median %7.1f ms  (min %7.1f, max %7.1f)\n", name,
                                 s.median(), s.min(), s.max());
    };
    out << "where the time goes after the release:\n";
    line("tail", tail);
    line("recognition", recognition);
    line("cleanup", cleanup);
    line("insertion", insertionTimes);
    out << QString::asprintf("release_to_text_ms: %.0f\n", releaseToText.median());
    return releaseToText.values.empty() ? 1 : 0;
}
