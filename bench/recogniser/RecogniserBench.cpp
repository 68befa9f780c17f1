// Measures the system recogniser on synthesized speech: word error rate over a fixed set of
// sentences, real-time factor (decoding seconds per second of audio) and the model's load time
// (decoder creation plus warm-up); then the same sentences fed buffer by buffer to a live decoder,
// as the recorder feeds it while the user speaks: its word error rate, its decoding time per
// second of speech, and how long ending the utterance takes (what the user waits for after the
// recording's tail). With --real DIR, the recordings of real speakers listed in DIR/manifest.tsv
// (id, language, file, seconds, source, licence, reference) are scored the same two ways, after
// the sentences. Usage: bench_recogniser [--voice NAME] [--locale ID] [--real DIR]
// [--live-args "-fwdflat no ..."] (the live search's options; default: the app's)
// [--decoder-args "-lw 8 ..."] (the whole decoder's options; default: the app's)
#include "SpeechSets.h"

#include "linux/PocketSphinxBackend.h"
#include "linux/SpeechAudioReader.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>

#include <algorithm>
#include <future>
#include <numeric>
#include <vector>

using namespace vesk;

namespace {

// The sentences bench_accuracy scores too.
const QStringList& kSentences = bench::synthesizedSentences();

// Feeds one sentence to a live stream in the recorder's buffers, lets the decoder catch up, then
// ends the utterance. Returns the report, and the seconds spent decoding the buffers and ending.
struct LiveOutcome {
    SpeechTaskReport report;
    double decodeSeconds = 0;
    double endSeconds = 0;
};

// The recognizer must come from this same backend, because the stream is opened on one and its
// progress awaited on the other.
LiveOutcome recogniseLive(PocketSphinxBackend& backend, SpeechRecognizer& recognizer,
                          const std::vector<std::int16_t>& samples) {
    LiveOutcome outcome;
    const auto stream = recognizer.startStream(SpeechRequest{});
    backend.waitForLiveWorkers(-1); // the utterance starts before the clock does
    QElapsedTimer timer;
    timer.start();
    // At 16 kHz this is 128 ms of audio per buffer.
    constexpr std::size_t kBuffer = 2048;
    for (std::size_t at = 0; at < samples.size(); at += kBuffer) {
        // The last buffer holds what remains, since a subspan may not reach past the end: 5000
        // samples go out as 2048, 2048 and 904.
        const std::size_t n = std::min(kBuffer, samples.size() - at);
        stream->append(std::span(samples).subspan(at, n), AudioFormat{16000, 1});
    }
    // Decoding still queued belongs to decodeSeconds. Without this wait it would slip into
    // endSeconds and make ending the utterance look slower than it is.
    backend.waitForLiveWorkers(-1);
    outcome.decodeSeconds = timer.nsecsElapsed() / 1e9;
    // A std::promise can't be copied, so a lambda holding one by value couldn't be either. The
    // shared pointer makes the callback copyable and keeps the promise alive for as long as the
    // callback exists.
    auto promise = std::make_shared<std::promise<SpeechTaskReport>>();
    auto future = promise->get_future();
    timer.restart();
    stream->finish([promise](const SpeechTaskReport& report) { promise->set_value(report); });
    // Blocks until the callback has run, so the clock read on the next line covers the whole wait
    // for the final report.
    outcome.report = future.get();
    outcome.endSeconds = timer.nsecsElapsed() / 1e9;
    return outcome;
}

struct RealClip {
    QString id;
    QString path;
    QString reference;
    std::vector<std::int16_t> samples;
};

// The manifest's recordings with their audio; empty (with a message) when the folder or a
// recording cannot be read.
std::vector<RealClip> readRealSet(const QString& folder, QTextStream& out) {
    QString problem;
    std::vector<RealClip> clips;
    for (const bench::Recording& recording : bench::readManifest(folder, &problem)) {
        const auto audio = SpeechAudioReader::readMono16k(recording.path);
        if (!audio.error.isEmpty()) {
            out << recording.id << ": " << audio.error << "\n";
            return {};
        }
        clips.push_back({recording.id, recording.path, recording.reference, audio.samples});
    }
    if (!problem.isEmpty())
        out << problem << "\n";
    return clips;
}

// Recognises one file and waits for the final report (this harness has no event loop).
SpeechTaskReport recognise(SpeechRecognizer& recognizer, const QString& path) {
    auto promise = std::make_shared<std::promise<SpeechTaskReport>>();
    auto future = promise->get_future();
    // A promise accepts one value and throws on a second. The flag is atomic because the callback
    // may run on another thread than the one waiting below.
    auto delivered = std::make_shared<std::atomic<bool>>(false);
    SpeechRequest request;
    request.filePath = path;
    recognizer.recognize(request, [promise, delivered](const SpeechTaskReport& report) {
        // Partial results are passed over; an error or a final result ends the wait. exchange()
        // returns the old value, so only the first such report reaches set_value(), and it isn't
        // evaluated for partial ones, which therefore can't use up the flag.
        if ((report.error || (report.result && report.result->isFinal)) &&
            !delivered->exchange(true))
            promise->set_value(report);
    });
    return future.get();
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
    const QString voice = option("--voice", "rms");
    const QString locale = option("--locale", "en-US");
    const QString liveArgs = option("--live-args", QString());
    const QString decoderArgs = option("--decoder-args", QString());
    const QString realFolder = option("--real", QString());
    std::vector<RealClip> realClips;
    if (!realFolder.isEmpty()) {
        realClips = readRealSet(realFolder, out);
        if (realClips.empty())
            return 1;
    }

    QTemporaryDir dir;
    std::vector<QString> files;
    std::vector<std::vector<std::int16_t>> clips;
    double audioSeconds = 0;
    std::vector<double> durations;
    for (qsizetype i = 0; i < kSentences.size(); ++i) {
        const QString path = dir.filePath(QString("s%1.wav").arg(i));
        if (QProcess::execute("flite", {"-voice", voice, "-t", kSentences[i], "-o", path}) != 0) {
            out << "flite failed (is the flite package installed?)\n";
            return 1;
        }
        const auto audio = SpeechAudioReader::readMono16k(path);
        durations.push_back(static_cast<double>(audio.samples.size()) / 16000.0);
        clips.push_back(audio.samples);
        audioSeconds += durations.back();
        files.push_back(path);
    }

    // A fresh process: the first recognition pays for loading and warming the model.
    PocketSphinxBackend::Options options;
    if (args.contains("--live-args"))
        options.liveDecoderArguments = liveArgs.split(' ', Qt::SkipEmptyParts);
    if (args.contains("--decoder-args"))
        options.decoderArguments = decoderArgs.split(' ', Qt::SkipEmptyParts);
    // The benchmark feeds faster than real time and waits for the decoder itself.
    options.maximumLiveBacklogSeconds = 1e9;
    PocketSphinxBackend backend(options);
    const auto recognizer = backend.recognizer(locale);
    if (!recognizer || !recognizer->supportsOnDeviceRecognition()) {
        out << "no installed model for " << locale << "\n";
        return 1;
    }
    QElapsedTimer timer;
    timer.start();
    recognizer->prepare();
    recognise(*recognizer, files.front()); // waits for the load queued before it
    const double firstSeconds = timer.nsecsElapsed() / 1e9;
    const double loadSeconds = backend.modelLoadSeconds(locale).value_or(0);

    int errors = 0, referenceWords = 0, exactSentences = 0;
    double decodeSeconds = 0;
    std::vector<double> factors;
    for (size_t i = 0; i < files.size(); ++i) {
        timer.restart();
        const SpeechTaskReport report = recognise(*recognizer, files[i]);
        const double seconds = timer.nsecsElapsed() / 1e9;
        decodeSeconds += seconds;
        factors.push_back(seconds / durations[i]);
        const QString text = report.result ? report.result->formattedString : QString();
        const QStringList reference = bench::scoredWords(kSentences[i]);
        const int distance = bench::editDistance(reference, bench::scoredWords(text));
        errors += distance;
        referenceWords += static_cast<int>(reference.size());
        exactSentences += distance == 0 ? 1 : 0;
        float confidence = 0;
        if (report.result && !report.result->segments.isEmpty()) {
            for (const auto& segment : report.result->segments)
                confidence += segment.confidence;
            confidence /= report.result->segments.size();
        }
        out << QString::asprintf("%2zu  %d err  conf %.2f  %.2fs  ", i + 1, distance, confidence,
                                 seconds)
            << (report.error ? "ERROR " + *report.error : text) << "\n";
    }
    std::sort(factors.begin(), factors.end());

    // The same sentences, heard live.
    int liveErrors = 0, liveExact = 0;
    double liveDecodeSeconds = 0;
    std::vector<double> endTimes;
    for (size_t i = 0; i < clips.size(); ++i) {
        const LiveOutcome live = recogniseLive(backend, *recognizer, clips[i]);
        const QString text = live.report.result ? live.report.result->formattedString : QString();
        const int distance =
            bench::editDistance(bench::scoredWords(kSentences[i]), bench::scoredWords(text));
        liveErrors += distance;
        liveExact += distance == 0 ? 1 : 0;
        liveDecodeSeconds += live.decodeSeconds;
        endTimes.push_back(live.endSeconds * 1000);
        out << QString::asprintf("%2zu  live %d err  end %3.0f ms  ", i + 1, distance,
                                 live.endSeconds * 1000)
            << (live.report.error ? "ERROR " + *live.report.error : text) << "\n";
    }
    std::sort(endTimes.begin(), endTimes.end());

    // The real speakers, one after another as a recording and then live; then each as the first
    // dictation of a freshly loaded decoder (as `vesk --transcribe` hears a file), both ways.
    int realErrors = 0, realWords = 0, realLiveErrors = 0, freshErrors = 0, freshLiveErrors = 0;
    double realSeconds = 0, realDecodeSeconds = 0, realLiveDecodeSeconds = 0;
    for (const RealClip& clip : realClips) {
        timer.restart();
        const SpeechTaskReport report = recognise(*recognizer, clip.path);
        realDecodeSeconds += timer.nsecsElapsed() / 1e9;
        const QString text = report.result ? report.result->formattedString : QString();
        const QStringList reference = bench::scoredWords(clip.reference);
        const int distance = bench::editDistance(reference, bench::scoredWords(text));
        realErrors += distance;
        realWords += static_cast<int>(reference.size());
        realSeconds += static_cast<double>(clip.samples.size()) / 16000.0;
        out << QString::asprintf("%-18s %d err  ", qUtf8Printable(clip.id), distance)
            << (report.error ? "ERROR " + *report.error : text) << "\n";
    }
    for (const RealClip& clip : realClips) {
        const LiveOutcome live = recogniseLive(backend, *recognizer, clip.samples);
        const QString text = live.report.result ? live.report.result->formattedString : QString();
        const int distance =
            bench::editDistance(bench::scoredWords(clip.reference), bench::scoredWords(text));
        realLiveErrors += distance;
        realLiveDecodeSeconds += live.decodeSeconds;
        out << QString::asprintf("%-18s live %d err  ", qUtf8Printable(clip.id), distance)
            << (live.report.error ? "ERROR " + *live.report.error : text) << "\n";
    }
    for (const RealClip& clip : realClips) {
        PocketSphinxBackend fileBackend(options), liveBackend(options);
        const auto fileRecognizer = fileBackend.recognizer(locale);
        const auto liveRecognizer = liveBackend.recognizer(locale);
        const SpeechTaskReport report = recognise(*fileRecognizer, clip.path);
        const LiveOutcome live = recogniseLive(liveBackend, *liveRecognizer, clip.samples);
        const QString text = report.result ? report.result->formattedString : QString();
        const QString liveText =
            live.report.result ? live.report.result->formattedString : QString();
        const int distance =
            bench::editDistance(bench::scoredWords(clip.reference), bench::scoredWords(text));
        const int liveDistance =
            bench::editDistance(bench::scoredWords(clip.reference), bench::scoredWords(liveText));
        freshErrors += distance;
        freshLiveErrors += liveDistance;
        out << QString::asprintf("%-18s fresh %d err  ", qUtf8Printable(clip.id), distance) << text
            << QString::asprintf("  |  live %d err  ", liveDistance) << liveText << "\n";
    }

    out << "\nrecogniser: PocketSphinx, model " << locale << ", flite voice " << voice << ", build "
        << VESK_BUILD_TYPE << ", one decoding thread per model, " << QThread::idealThreadCount()
        << " cores\n";
    out << QString::asprintf("sentences: %lld, reference words: %d, audio: %.1f s\n",
                             static_cast<long long>(files.size()), referenceWords, audioSeconds);
    out << QString::asprintf("word error rate: %.1f %% (%d errors), sentences exact: %d\n",
                             100.0 * errors / std::max(1, referenceWords), errors, exactSentences);
    out << QString::asprintf("real-time factor: %.2f overall, median %.2f, min %.2f, max %.2f\n",
                             decodeSeconds / audioSeconds, factors[factors.size() / 2],
                             factors.front(), factors.back());
    out << QString::asprintf("model load + warm-up: %.2f s; first dictation end to end: %.2f s\n",
                             loadSeconds, firstSeconds);
    out << "decoder options: "
        << (options.decoderArguments.isEmpty() ? QString("(PocketSphinx defaults)")
                                               : options.decoderArguments.join(' '))
        << "\n";
    out << "live decoder options: "
        << (options.liveDecoderArguments.isEmpty() ? QString("(PocketSphinx defaults)")
                                                   : options.liveDecoderArguments.join(' '))
        << "\n";
    out << QString::asprintf("live word error rate: %.1f %% (%d errors), sentences exact: %d\n",
                             100.0 * liveErrors / std::max(1, referenceWords), liveErrors,
                             liveExact);
    out << QString::asprintf("live decoding: %.2f s per second of speech; ending the utterance: "
                             "median %.0f ms, max %.0f ms\n",
                             liveDecodeSeconds / audioSeconds, endTimes[endTimes.size() / 2],
                             endTimes.back());
    if (!realClips.empty()) {
        out << QString::asprintf("real recordings: %zu, reference words: %d, audio: %.1f s\n",
                                 realClips.size(), realWords, realSeconds);
        out << QString::asprintf("real word error rate: %.1f %% (%d errors), real-time factor "
                                 "%.2f\n",
                                 100.0 * realErrors / std::max(1, realWords), realErrors,
                                 realDecodeSeconds / realSeconds);
        out << QString::asprintf("real live word error rate: %.1f %% (%d errors), live decoding "
                                 "%.2f s per second of speech\n",
                                 100.0 * realLiveErrors / std::max(1, realWords), realLiveErrors,
                                 realLiveDecodeSeconds / realSeconds);
        out << QString::asprintf("real word error rate, each first after loading: %.1f %% (%d "
                                 "errors), live: %.1f %% (%d errors)\n",
                                 100.0 * freshErrors / std::max(1, realWords), freshErrors,
                                 100.0 * freshLiveErrors / std::max(1, realWords), freshLiveErrors);
    }
    return 0;
}
