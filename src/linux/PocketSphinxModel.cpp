#include "linux/PocketSphinxModel.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <err.h>
#include <pocketsphinx.h>

#include <algorithm>
#include <cmath>

namespace vesk {

namespace {

// This file's texts, under the context the catalogue knows them by.
struct PocketSphinxModelTexts {
    Q_DECLARE_TR_FUNCTIONS(PocketSphinxModel)
};

// sphinxbase keeps its logging and parts of its set-up in process-wide variables: silence the
// log once and create one decoder at a time. Decoding itself runs in parallel.
std::mutex& loadMutex() {
    static std::mutex mutex;
    return mutex;
}

// Pauses at least this long (frames of 10 ms) split the transcription into segments.
constexpr int kSegmentPauseFrames = 30;
// Anything shorter is not worth decoding (and an empty utterance upsets the decoder).
constexpr size_t kMinimumSamples = 1600;
// A live decoder warms up in pieces of the size the recorder delivers.
constexpr size_t kLiveWarmUpPiece = 2048;

bool isFiller(const char* word) {
    return word[0] == '<' || word[0] == '[' || word[0] == '+';
}

// "to(3)" is the third pronunciation of "to".
QString withoutVariant(const char* word) {
    QString text = QString::fromUtf8(word);
    const qsizetype open = text.lastIndexOf('(');
    if (open > 0 && text.endsWith(')'))
        text.truncate(open);
    return text;
}

QString firstFile(const QDir& dir, const QStringList& patterns, const QString& excluding = {}) {
    QStringList names = dir.entryList(patterns, QDir::Files | QDir::Readable, QDir::Name);
    if (!excluding.isEmpty())
        names.removeIf([&](const QString& name) { return name.contains(excluding); });
    return names.isEmpty() ? QString() : dir.filePath(names.first());
}

} // namespace

std::optional<PocketSphinxModelFiles> PocketSphinxModelFiles::find(const QString& folder) {
    const QDir dir(folder);
    if (!dir.exists())
        return std::nullopt;
    PocketSphinxModelFiles files;
    if (dir.exists("mdef")) {
        files.acousticModel = dir.path();
    } else {
        for (const QString& sub : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
            if (QFile::exists(dir.filePath(sub + "/mdef"))) {
                files.acousticModel = dir.filePath(sub);
                break;
            }
        }
    }
    files.dictionary = firstFile(dir, {"*.dict", "*.dic"});
    // Debian's English model also ships a phone language model; words need the word model.
    files.languageModel = firstFile(dir, {"*.lm.bin", "*.lm", "*.lm.DMP"}, "phone");
    if (files.acousticModel.isEmpty() || files.dictionary.isEmpty() ||
        files.languageModel.isEmpty())
        return std::nullopt;
    return files;
}

PocketSphinxModel::PocketSphinxModel(QString locale, PocketSphinxModelFiles files,
                                     std::vector<std::int16_t> warmUpClip, Feeding feeding,
                                     QStringList arguments)
    : locale_(std::move(locale)), files_(std::move(files)), warmUpClip_(std::move(warmUpClip)),
      feeding_(feeding), arguments_(std::move(arguments)) {
    worker_.setMaxThreadCount(1);
}

PocketSphinxModel::~PocketSphinxModel() {
    worker_.waitForDone();
    if (decoder_)
        ps_free(decoder_);
}

void PocketSphinxModel::enqueue(std::function<void()> job) {
    worker_.start(std::move(job));
}

std::optional<double> PocketSphinxModel::loadSeconds() const {
    std::lock_guard lock(statsMutex_);
    return loadSeconds_;
}

QString PocketSphinxModel::ensureLoaded() {
    if (decoder_)
        return {};
    QElapsedTimer timer;
    timer.start();
    {
        std::lock_guard lock(loadMutex());
        static std::once_flag silenced;
        std::call_once(silenced, [] { err_set_logfp(nullptr); });

        QList<QByteArray> words = {"vesk",
                                   "-hmm",
                                   QFile::encodeName(files_.acousticModel),
                                   "-lm",
                                   QFile::encodeName(files_.languageModel),
                                   "-dict",
                                   QFile::encodeName(files_.dictionary),
                                   "-samprate",
                                   "16000"};
        for (const QString& argument : arguments_)
            words << argument.toUtf8();
        std::vector<char*> argv;
        for (QByteArray& word : words)
            argv.push_back(word.data());
        cmd_ln_t* config =
            cmd_ln_parse_r(nullptr, ps_args(), static_cast<int32>(argv.size()), argv.data(), TRUE);
        if (config) {
            decoder_ = ps_init(config);
            cmd_ln_free_r(config);
        }
    }
    if (!decoder_)
        return PocketSphinxModelTexts::tr("The speech model for %1 could not be loaded.")
            .arg(locale_);

    // The decoder adapts to the channel as it hears speech; its very first utterance comes out
    // much worse than the same audio decoded again. A short clip gets that over with now.
    if (!warmUpClip_.empty() && feeding_ == Feeding::wholeFile) {
        decode(warmUpClip_);
    } else if (!warmUpClip_.empty()) {
        startUtterance();
        for (std::size_t at = 0; at < warmUpClip_.size(); at += kLiveWarmUpPiece) {
            const auto end = std::min(warmUpClip_.size(), at + kLiveWarmUpPiece);
            process(
                std::vector<std::int16_t>(warmUpClip_.begin() + static_cast<std::ptrdiff_t>(at),
                                          warmUpClip_.begin() + static_cast<std::ptrdiff_t>(end)));
        }
        endUtterance();
    }

    std::lock_guard lock(statsMutex_);
    loadSeconds_ = static_cast<double>(timer.nsecsElapsed()) / 1e9;
    return {};
}

SpeechRecognitionResult PocketSphinxModel::decode(const std::vector<std::int16_t>& samples) {
    if (!decoder_ || samples.size() < kMinimumSamples)
        return {};

    ps_start_utt(decoder_);
    // The whole recording at once lets the decoder normalise over the full utterance.
    ps_process_raw(decoder_, samples.data(), samples.size(), FALSE, TRUE);
    ps_end_utt(decoder_);
    return collectResult();
}

void PocketSphinxModel::startUtterance() {
    if (!decoder_)
        return;
    if (inUtterance_)
        ps_end_utt(decoder_);
    ps_start_utt(decoder_);
    inUtterance_ = true;
    utteranceSamples_ = 0;
}

void PocketSphinxModel::process(const std::vector<std::int16_t>& samples) {
    if (!decoder_ || !inUtterance_ || samples.empty())
        return;
    ps_process_raw(decoder_, samples.data(), samples.size(), FALSE, FALSE);
    utteranceSamples_ += samples.size();
}

SpeechRecognitionResult PocketSphinxModel::endUtterance() {
    if (!decoder_ || !inUtterance_)
        return {};
    ps_end_utt(decoder_);
    inUtterance_ = false;
    // As for a file: too little audio is nothing recognised.
    if (utteranceSamples_ < kMinimumSamples)
        return {};
    return collectResult();
}

bool PocketSphinxModel::waitUntilIdle(int timeoutMs) {
    return worker_.waitForDone(timeoutMs);
}

SpeechRecognitionResult PocketSphinxModel::collectResult() {
    SpeechRecognitionResult result;
    // A segment is a stretch of words between pauses; its confidence is the geometric mean of
    // its words' posterior probabilities. (The posterior of the whole utterance shrinks with
    // every word and says little; per word it separates right from wrong transcriptions.)
    logmath_t* logMath = ps_get_logmath(decoder_);
    QStringList words;
    double logSum = 0;
    auto closeSegment = [&] {
        if (words.isEmpty())
            return;
        const double mean = std::exp(logSum / static_cast<double>(words.size()));
        result.segments.append({words.join(' '), static_cast<float>(std::clamp(mean, 0.0, 1.0))});
        words.clear();
        logSum = 0;
    };
    for (ps_seg_t* seg = ps_seg_iter(decoder_); seg; seg = ps_seg_next(seg)) {
        const char* word = ps_seg_word(seg);
        if (!word)
            continue;
        if (isFiller(word)) {
            int start = 0, end = 0;
            ps_seg_frames(seg, &start, &end);
            if (end - start + 1 >= kSegmentPauseFrames)
                closeSegment();
            continue;
        }
        int32 acoustic = 0, language = 0, backoff = 0;
        const int32 posterior = ps_seg_prob(seg, &acoustic, &language, &backoff);
        // Posteriors can come out slightly above 1: clamp the logarithm at 0.
        logSum += std::min(0.0, logmath_log_to_ln(logMath, posterior));
        words << withoutVariant(word);
    }
    closeSegment();

    QStringList texts;
    for (const SpeechSegment& segment : result.segments)
        texts << segment.text;
    result.formattedString = texts.join(' ');
    if (result.formattedString.isEmpty()) {
        // Without a lattice there are no segments, but the hypothesis still holds the words.
        int32 score = 0;
        const char* hypothesis = ps_get_hyp(decoder_, &score);
        const QString text = hypothesis ? QString::fromUtf8(hypothesis).trimmed() : QString();
        if (!text.isEmpty()) {
            result.formattedString = text;
            result.segments.append({text, 0.0f});
        }
    }
    return result;
}

} // namespace vesk
