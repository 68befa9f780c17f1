// Measures how many words each recogniser gets wrong, on the sentences bench_recogniser
// synthesizes with flite and on recordings of real speakers (a folder with a manifest.tsv,
// default ../shared/speech/real-en beside the repository), scored as that folder's README says:
// PocketSphinx with the English model, and Whisper with a real model as the app runs it (its
// dictation decoding options, the language detected). Whisper runs twice on every recording:
// as the app runs it (a window fitted to the recording), and in the whole 30 s encoder window,
// the reference the fitted window must score alike with. Prints one line per recording, then
//   wer_pocketsphinx_synthetic:, wer_pocketsphinx_real:, wer_whisper_synthetic:,
//   wer_whisper_real:, rtf_pocketsphinx:, rtf_whisper: (seconds of work per second of audio,
//   over both sets), the whole window's figures and the languages Whisper detected.
// Usage: bench_accuracy [--model FILE] [--real DIR] [--voice NAME] [--threads N]
//                       [--window-margin SECONDS] (the fitted window's margin; default the app's)
// --model defaults to $VESK_TEST_WHISPER_MODEL, else the installed ggml-base (scripts/test-model).
#include "SpeechSets.h"

#include "base/AppFiles.h"
#include "linux/PocketSphinxBackend.h"
#include "linux/SpeechAudioReader.h"
#include "stt/SpeechTranscriber.h"
#include "stt/SpokenText.h"
#include "stt/WhisperAudio.h"
#include "stt/WhisperModelFolder.h"
#include "whisper/ModelCatalog.h"
#include "whisper/WhisperPipeline.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>

#include <cmath>
#include <future>
#include <map>

using namespace vesk;

namespace {

// One recogniser on one set.
struct Tally {
    // The sum of word edit distances, so extra words a recogniser invents count too and wer() can
    // pass 1. For example, 3 errors against 12 reference words give 0.25.
    int errors = 0;
    int words = 0;
    double seconds = 0;      // recognising
    double audioSeconds = 0; // of the recordings
    // Counts recordings by detected language code. The key "-" stands for recordings in which
    // Whisper returned no segments.
    std::map<QString, int> languages;
    int givenUp = 0;

    double wer() const { return words ? static_cast<double>(errors) / words : 0; }
    // Sums the counters over sets, so figures worked out from the result weigh each recording by
    // its length or word count. The languages are not merged: the language lists are printed from
    // the tallies of single sets.
    void add(const Tally& other) {
        errors += other.errors;
        words += other.words;
        seconds += other.seconds;
        audioSeconds += other.audioSeconds;
        givenUp += other.givenUp;
    }
    QString languageList() const {
        QStringList parts;
        // std::map iterates in key order, so the list is alphabetical by code, not by count: 20 of
        // "en" and 2 of "de" print as "de 2, en 20".
        for (const auto& [code, count] : languages)
            parts << QStringLiteral("%1 %2").arg(code).arg(count);
        return parts.isEmpty() ? QStringLiteral("none") : parts.join(QStringLiteral(", "));
    }
};

// What one engine made of one recording, as score() takes it. When failed is set, text holds the
// error message instead of a transcript, and must not be scored as words.
struct Heard {
    QString text;
    // Empty for PocketSphinx and for a failed run. Otherwise a code, followed by a space and the
    // probability when Whisper reports one, such as "en 0.98"; score() relies on that space to cut
    // the code out.
    QString language;
    double seconds = 0;
    bool failed = false;
    bool givenUp = false; // the fitted window failed the thresholds: decoded again in the whole
};

// Recognises one file and waits for the final report (this harness has no event loop).
Heard recogniseWithPocketSphinx(SpeechRecognizer& recognizer, const QString& path) {
    // The promise and the flag are shared with the callback by value, so they stay alive if the
    // recogniser keeps or calls it after this function has returned.
    auto promise = std::make_shared<std::promise<SpeechTaskReport>>();
    auto future = promise->get_future();
    auto delivered = std::make_shared<std::atomic<bool>>(false);
    SpeechRequest request;
    request.filePath = path;
    QElapsedTimer timer;
    timer.start();
    // Partial results are passed over: an error or a final result completes the promise. The
    // exchange lets just the first of these through, since a second set_value on the same promise
    // would throw.
    recognizer.recognize(request, [promise, delivered](const SpeechTaskReport& report) {
        if ((report.error || (report.result && report.result->isFinal)) &&
            !delivered->exchange(true))
            promise->set_value(report);
    });
    // Blocks this thread, so the report has to come from inside recognize() or from another
    // thread. A callback queued to this thread's event loop would never run, and the wait would
    // not end.
    const SpeechTaskReport report = future.get();
    Heard heard;
    heard.seconds = timer.nsecsElapsed() / 1e9;
    heard.failed = report.error.has_value();
    // An error wins over a result. Without an error the callback's condition guarantees a result,
    // so dereferencing it here is valid.
    heard.text = report.error ? *report.error : report.result->formattedString;
    return heard;
}

// With the app's dictation options, the language detected.
whisper::DecodingOptions dictationOptions() {
    // The nullopt is the language: leaving it open makes Whisper detect it, which the language
    // lists at the end depend on.
    return SpeechTranscriber::transcribeOptions(std::nullopt, whisper::kMaxTokenContext);
}

Heard recogniseWithWhisper(const whisper::WhisperPipeline& pipeline,
                           const std::vector<float>& samples,
                           const whisper::DecodingOptions& options) {
    QElapsedTimer timer;
    timer.start();
    whisper::TranscriptionStats stats;
    const auto segments = pipeline.transcribe(samples, options, {}, &stats);
    Heard heard;
    // Taken right after transcribe(), so the joining and text cleanup below are not counted as
    // recognition time.
    heard.seconds = timer.nsecsElapsed() / 1e9;
    if (!segments) {
        heard.failed = true;
        heard.text = QString::fromStdString(segments.error().message);
        return heard;
    }
    QStringList texts;
    for (const auto& segment : segments.value())
        texts << QString::fromStdString(segment.text);
    // The transcript goes through SpokenText before scoring, so the words counted are those of the
    // processed text, not of the raw segments.
    heard.text = SpokenText::from(texts.join(' '));
    heard.givenUp = stats.fittedWindowGivenUp;
    // The first segment's language stands for the whole recording. With no segments there is none
    // to ask, and "-" keeps the recording visible in the language list.
    heard.language = segments->empty() ? QStringLiteral("-")
                                       : QString::fromStdString(segments->front().language);
    if (stats.languageProbability)
        heard.language += QString::asprintf(" %.2f", *stats.languageProbability);
    return heard;
}

// Adds one engine's result on one recording to its tally and prints the line for it. Called once
// per engine and recording, so the tallies of a set share the same word count and audio length.
void score(Tally& tally, const bench::Recording& recording, const Heard& heard, double audioSeconds,
           const QString& set, const QString& engine, QTextStream& out) {
    const QStringList reference = bench::scoredWords(recording.reference);
    // A failed run is scored as silence: each reference word becomes a deletion. A failure on a
    // 10-word sentence therefore adds 10 errors, rather than comparing the words of the error
    // message.
    const int errors =
        bench::editDistance(reference, bench::scoredWords(heard.failed ? QString() : heard.text));
    tally.errors += errors;
    tally.words += static_cast<int>(reference.size());
    tally.seconds += heard.seconds;
    tally.audioSeconds += audioSeconds;
    // Keeps the code alone, so "en 0.98" and "en 0.71" both count under "en". PocketSphinx results
    // and failures have no language and add no entry.
    if (!heard.language.isEmpty())
        ++tally.languages[heard.language.section(' ', 0, 0)];
    tally.givenUp += heard.givenUp ? 1 : 0;
    out << QString::asprintf("%-9s %-18s %-14s %2d err  %5.2fs  %s", qUtf8Printable(set),
                             qUtf8Printable(recording.id), qUtf8Printable(engine), errors,
                             heard.seconds,
                             heard.language.isEmpty() ? "" : qUtf8Printable(heard.language + " "))
        << (heard.failed ? QStringLiteral("ERROR ") : QString()) << heard.text << "\n";
    // Flushed per line so that progress shows during a long run, and finished lines survive if a
    // later recording ends it.
    out.flush();
}

QString defaultModel() {
    // A variable set to an empty string counts as not set.
    const QByteArray configured = qgetenv("VESK_TEST_WHISPER_MODEL");
    if (!configured.isEmpty())
        return QString::fromLocal8Bit(configured);
    return WhisperModelFolder::path(AppFiles::supportDirectory(), QStringLiteral("ggml-base")) +
           QStringLiteral("/ggml-base.bin");
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    const QStringList args = app.arguments();
    // Returns the argument after the first occurrence of the name, or the fallback when the name
    // is absent or is the last argument.
    const auto option = [&](const QString& name, const QString& fallback) {
        const qsizetype at = args.indexOf(name);
        return at >= 0 && at + 1 < args.size() ? args[at + 1] : fallback;
    };
    const QString modelPath = option("--model", defaultModel());
    const QString realFolder =
        option("--real", QStringLiteral(VESK_SOURCE_DIR "/../shared/speech/real-en"));
    const QString voice = option("--voice", "rms");
    const int threads = option("--threads", "2").toInt();
    whisper::DecodingOptions appOptions = dictationOptions();
    // Without the flag the margin from the app's options stays. The "3" applies when the flag
    // stands last with no value after it.
    if (args.contains("--window-margin"))
        appOptions.fittedWindowMargin = option("--window-margin", "3").toDouble();
    // Copied after the margin is settled, so the two Whisper runs differ in the fitted window and
    // nothing else.
    whisper::DecodingOptions wholeWindow = appOptions;
    // No margin means no fitted window: the encoder gets its whole window.
    wholeWindow.fittedWindowMargin.reset();

    // Holds the synthesized WAV files and deletes them when main returns, so it has to outlive the
    // recognition loop.
    QTemporaryDir dir;
    QString problem;
    const std::vector<bench::Recording> synthetic = bench::synthesize(dir.path(), voice, &problem);
    // The manifest is read only if synthesis succeeded, so the first problem is the one reported.
    const std::vector<bench::Recording> real = problem.isEmpty()
                                                   ? bench::readManifest(realFolder, &problem)
                                                   : std::vector<bench::Recording>{};
    if (!problem.isEmpty()) {
        out << "bench_accuracy: " << problem << "\n";
        return 1;
    }
    if (!QFileInfo::exists(modelPath)) {
        out << "bench_accuracy: no Whisper model at " << modelPath
            << " (run scripts/test-model install, or pass --model FILE)\n";
        return 1;
    }
    auto loaded = whisper::WhisperPipeline::load(modelPath.toStdString(), threads);
    if (!loaded) {
        out << "bench_accuracy: the Whisper model did not load: " << loaded.error().message.c_str()
            << "\n";
        return 1;
    }
    // A reference into what loaded owns; loaded must stay in scope as long as the pipeline is
    // used.
    const whisper::WhisperPipeline& pipeline = *loaded.value();
    PocketSphinxBackend backend;
    const auto recognizer = backend.recognizer(QStringLiteral("en-US"));
    if (!recognizer || !recognizer->supportsOnDeviceRecognition()) {
        out << "bench_accuracy: no installed PocketSphinx model for en-US\n";
        return 1;
    }

    // Both engines load and warm up on the first sentence before anything is timed.
    recognizer->prepare();
    // Run for its side effect, with the result dropped. The synthetic set cannot be empty here,
    // because a failed synthesis has already ended the program.
    recogniseWithPocketSphinx(*recognizer, synthetic.front().path);
    {
        const auto samples = readWhisperAudio(synthetic.front().path);
        if (!samples) {
            out << "bench_accuracy: " << samples.error().message.c_str() << "\n";
            return 1;
        }
        recogniseWithWhisper(pipeline, samples.value(), appOptions);
    }

    // [set][engine]: 0 PocketSphinx, 1 Whisper as the app runs it, 2 Whisper in the whole window
    Tally tallies[2][3];
    const std::vector<bench::Recording>* sets[2] = {&synthetic, &real};
    const QString setNames[2] = {QStringLiteral("synthetic"), QStringLiteral("real")};
    for (int set = 0; set < 2; ++set) {
        for (const bench::Recording& recording : *sets[set]) {
            const auto samples = readWhisperAudio(recording.path);
            // An unreadable recording ends the run before any summary, since leaving it out would
            // change the set being measured. A recognition error, by contrast, is counted by
            // score().
            if (!samples) {
                out << "bench_accuracy: " << samples.error().message.c_str() << "\n";
                return 1;
            }
            // The samples are 16 kHz mono, so 80000 of them make 5 s.
            const double audioSeconds = static_cast<double>(samples->size()) / 16000.0;
            // PocketSphinx is given the path while Whisper gets samples already read, so any file
            // reading the recogniser does falls within its time.
            score(tallies[set][0], recording,
                  recogniseWithPocketSphinx(*recognizer, recording.path), audioSeconds,
                  setNames[set], QStringLiteral("pocketsphinx"), out);
            score(tallies[set][1], recording,
                  recogniseWithWhisper(pipeline, samples.value(), appOptions), audioSeconds,
                  setNames[set], QStringLiteral("whisper"), out);
            score(tallies[set][2], recording,
                  recogniseWithWhisper(pipeline, samples.value(), wholeWindow), audioSeconds,
                  setNames[set], QStringLiteral("whisper-whole"), out);
        }
    }

    Tally overall[3];
    for (int engine = 0; engine < 3; ++engine)
        for (int set = 0; set < 2; ++set)
            overall[engine].add(tallies[set][engine]);
    // Divides total work by total audio rather than averaging per recording: 30 s of work on 120 s
    // of audio gives 0.25, four times faster than real time.
    const auto rtf = [](const Tally& t) {
        return t.audioSeconds > 0 ? t.seconds / t.audioSeconds : 0;
    };

    out << "\nPocketSphinx en-US, one decoding thread; Whisper " << QFileInfo(modelPath).fileName()
        << ", " << pipeline.threads()
        << " threads, the app's dictation options, language detected; build " << VESK_BUILD_TYPE
        << "\n";
    // Words and audio length are taken from the PocketSphinx tallies, but hold for the other
    // engines too, as each is scored on the same recordings.
    out << QString::asprintf("synthetic: %zu sentences (flite %s), %d words, %.1f s; real: %zu "
                             "recordings, %d words, %.1f s\n",
                             synthetic.size(), qUtf8Printable(voice), tallies[0][0].words,
                             tallies[0][0].audioSeconds, real.size(), tallies[1][0].words,
                             tallies[1][0].audioSeconds);
    out << QString::asprintf("wer_pocketsphinx_synthetic: %.3f\n", tallies[0][0].wer());
    out << QString::asprintf("wer_pocketsphinx_real: %.3f\n", tallies[1][0].wer());
    out << QString::asprintf("wer_whisper_synthetic: %.3f\n", tallies[0][1].wer());
    out << QString::asprintf("wer_whisper_real: %.3f\n", tallies[1][1].wer());
    out << QString::asprintf("rtf_pocketsphinx: %.3f\n", rtf(overall[0]));
    out << QString::asprintf("rtf_whisper: %.3f\n", rtf(overall[1]));
    out << QString::asprintf("wer_whisper_whole_window_synthetic: %.3f\n", tallies[0][2].wer());
    out << QString::asprintf("wer_whisper_whole_window_real: %.3f\n", tallies[1][2].wer());
    out << QString::asprintf("rtf_whisper_whole_window: %.3f\n", rtf(overall[2]));
    out << QString::asprintf("whisper_fitted_window_margin_s: %.1f\n",
                             appOptions.fittedWindowMargin.value_or(0));
    // Counts the app's way of running alone; the whole-window run has no fitted window to give up.
    out << QString::asprintf("whisper_fitted_window_given_up: %d of %d\n", overall[1].givenUp,
                             static_cast<int>(synthetic.size() + real.size()));
    // Below 1 means Whisper got fewer words wrong on the real recordings. Prints 0 when
    // PocketSphinx made no errors there, to avoid dividing by zero.
    out << QString::asprintf("whisper_real_wer_vs_pocketsphinx: %.2f\n",
                             tallies[1][0].wer() > 0 ? tallies[1][1].wer() / tallies[1][0].wer()
                                                     : 0);
    out << "whisper_languages_synthetic: " << tallies[0][1].languageList() << "\n";
    out << "whisper_languages_real: " << tallies[1][1].languageList() << "\n";
    return 0;
}
