#include "linux/PocketSphinxModel.h"

#include "base/HeapTrim.h"
#include "linux/FlitePronouncer.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLoggingCategory>
#include <QTemporaryFile>

#include <cmn.h>
#include <err.h>
#include <feat.h>
#include <pocketsphinx.h>
#include <sphinxbase/feat.h>

#include <algorithm>
#include <cmath>
#include <type_traits>

namespace vesk {

namespace {

Q_LOGGING_CATEGORY(lcSpeech, "vesk.speech")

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
// The live search warms up in pieces of the size the recorder delivers.
constexpr size_t kLiveWarmUpPiece = 2048;

// The decoder's two searches: one for whole recordings, one for live streams.
constexpr const char* kFileSearch = "file";
constexpr const char* kLiveSearch = "live";

// How likely each of the user's words is made: 1 in 500, about a common word's chance, so a name
// the model thought unlikely is found; the language keeps the rest. Beyond 25 words they share
// 5 % between them, so that a long dictionary does not crowd the language out. (Every profile
// starts with the dictionary's own entries, so a word or two is favoured in every dictation:
// more than that would put them where nobody said them.)
constexpr double kUserWordChance = 0.002;
constexpr double kMaximumUserWordsShare = 0.05;
// More words than a dictionary of 100 entries could hold are not worth a bigger model.
constexpr qsizetype kMaximumUserWords = 300;

// Decoder options as sphinxbase parses them: "-name value" pairs.
class Arguments {
  public:
    explicit Arguments(const QStringList& words) {
        words_ << QByteArrayLiteral("vesk"); // parsing skips the program's name
        for (const QString& word : words)
            words_ << QFile::encodeName(word);
    }

    // A new configuration (`into` null), or `into` with these options changed in it.
    cmd_ln_t* parseInto(cmd_ln_t* into) {
        std::vector<char*> argv;
        for (QByteArray& word : words_)
            argv.push_back(word.data());
        // Strict for a new configuration (an unknown option is an error); lenient for a
        // change, since strict parsing refuses any option the configuration already has.
        return cmd_ln_parse_r(into, ps_args(), static_cast<int32>(argv.size()), argv.data(),
                              into ? FALSE : TRUE);
    }

    // The same options with the values the decoder was made with: those in `decoder`, else
    // PocketSphinx's defaults (an option with neither is left out).
    Arguments restoring(const QStringList& decoder) const {
        QStringList pairs;
        for (qsizetype i = 1; i + 1 < words_.size(); i += 2) {
            const QString name = QFile::decodeName(words_[i]);
            if (const qsizetype at = decoder.indexOf(name); at >= 0 && at + 1 < decoder.size()) {
                pairs << name << decoder[at + 1];
                continue;
            }
            for (const arg_t* arg = ps_args(); arg->name; ++arg) {
                if (words_[i] == arg->name && arg->deflt)
                    pairs << name << QString::fromUtf8(arg->deflt);
            }
        }
        return Arguments(pairs);
    }

  private:
    QList<QByteArray> words_;
};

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
                                     std::vector<std::int16_t> warmUpClip,
                                     std::optional<QStringList> liveArguments,
                                     const FlitePronouncer* pronouncer,
                                     QStringList decoderArguments)
    : locale_(std::move(locale)), files_(std::move(files)), warmUpClip_(std::move(warmUpClip)),
      liveArguments_(std::move(liveArguments)), decoderArguments_(std::move(decoderArguments)),
      pronouncer_(pronouncer) {
    worker_.setMaxThreadCount(1);
}

PocketSphinxModel::~PocketSphinxModel() {
    worker_.waitForDone();
    if (decoder_)
        ps_free(decoder_);
    if (languageModel_)
        ngram_model_free(languageModel_);
    if (languageSet_)
        ngram_model_free(languageSet_);
}

bool PocketSphinxModel::unload() {
    if (!decoder_)
        return true;
    if (holder_ != 0 || !waiting_.empty())
        return false;
    saveChannelAdaptation();
    // The searches hold references to the language models: the decoder goes first.
    ps_free(decoder_);
    decoder_ = nullptr;
    if (languageModel_)
        ngram_model_free(languageModel_);
    languageModel_ = nullptr;
    if (languageSet_)
        ngram_model_free(languageSet_);
    languageSet_ = nullptr;
    hasFileSearch_ = false;
    inUtterance_ = false;
    // The next load adds the user's words to a fresh decoder.
    userWords_.clear();
    favouredWords_.clear();
    loaded_ = false;
    // The acoustic model, the pronunciations and the searches came in many pieces, and the C
    // library would keep them in its arenas.
    trimHeap();
    qCInfo(lcSpeech).noquote()
        << QStringLiteral("Speech model %1 unloaded while idle.").arg(locale_);
    return true;
}

void PocketSphinxModel::saveChannelAdaptation() {
    static_assert(std::is_same_v<mfcc_t, float>, "the means are kept as floats");
    feat_t* features = ps_get_feat(decoder_);
    if (!features || !features->cmn_struct || features->cmn_struct->veclen <= 0)
        return;
    channelMeans_.resize(static_cast<std::size_t>(features->cmn_struct->veclen));
    cmn_live_get(features->cmn_struct, channelMeans_.data());
}

bool PocketSphinxModel::restoreChannelAdaptation() {
    feat_t* features = ps_get_feat(decoder_);
    if (channelMeans_.empty() || !features || !features->cmn_struct ||
        static_cast<std::size_t>(features->cmn_struct->veclen) != channelMeans_.size())
        return false;
    // Counts as the last few seconds of speech: the mean keeps following the channel.
    cmn_live_set(features->cmn_struct, channelMeans_.data());
    return true;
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
    if (const QString error = load(); !error.isEmpty())
        return error;
    // Loaded again after an unload, the decoder already knows the channel.
    const bool adapted = restoreChannelAdaptation();
    if (!adapted)
        warmUp();
    loaded_ = true;
    std::lock_guard lock(statsMutex_);
    loadSeconds_ = static_cast<double>(timer.nsecsElapsed()) / 1e9;
    qCInfo(lcSpeech).noquote() << QStringLiteral("Speech model %1 loaded in %2 ms (%3).")
                                      .arg(locale_)
                                      .arg(timer.elapsed())
                                      .arg(adapted ? QStringLiteral(
                                                         "adapted to the channel it last heard")
                                                   : QStringLiteral("warmed up"));
    return {};
}

QString PocketSphinxModel::load() {
    std::lock_guard lock(loadMutex());
    static std::once_flag silenced;
    std::call_once(silenced, [] { err_set_logfp(nullptr); });

    // The decoder holds the acoustic model and the pronunciations; the language model is read
    // once and each search is made over it.
    Arguments arguments(QStringList{QStringLiteral("-hmm"), files_.acousticModel,
                                    QStringLiteral("-samprate"), QStringLiteral("16000")} +
                        decoderArguments_);
    if (cmd_ln_t* config = arguments.parseInto(nullptr)) {
        decoder_ = ps_init(config);
        cmd_ln_free_r(config);
    }
    if (decoder_) {
        languageModel_ = ngram_model_read(ps_get_config(decoder_),
                                          QFile::encodeName(files_.languageModel).constData(),
                                          NGRAM_AUTO, ps_get_logmath(decoder_));
        // Streams with options of their own get their search now; the recordings' search is
        // made now only when it is the one search there is.
        const bool ready = languageModel_ && addPronunciations(languageModel_) > 0 &&
                           (hasLiveSearch() ? addLiveSearch() : ensureFileSearch());
        if (!ready) {
            ps_free(decoder_);
            decoder_ = nullptr;
            if (languageModel_)
                ngram_model_free(languageModel_);
            languageModel_ = nullptr;
            hasFileSearch_ = false;
        }
    }
    return decoder_ ? QString() : loadError();
}

QString PocketSphinxModel::loadError() const {
    return PocketSphinxModelTexts::tr("The speech model for %1 could not be loaded.").arg(locale_);
}

int PocketSphinxModel::addPronunciations(ngram_model_s* languageModel) {
    // Only the words the language model knows: a search never reaches a word it cannot score,
    // and the rest of a dictionary is memory for nothing (English: 79,000 of cmudict's 135,000
    // entries are in the model, and the others would take 16 MB).
    QFile file(files_.dictionary);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const int32 unknown = ngram_unknown_wid(languageModel);
    int added = 0;
    while (!file.atEnd()) {
        // "word P H O N E S", "word(2) …" for another pronunciation of the same word.
        const QByteArray line = file.readLine().trimmed();
        const auto gap =
            std::find_if(line.begin(), line.end(), [](char c) { return c == ' ' || c == '\t'; });
        const auto space = static_cast<qsizetype>(gap - line.begin());
        if (space == 0 || gap == line.end() || line.startsWith("##") || line.startsWith(";;"))
            continue;
        const QByteArray word = line.left(space);
        const qsizetype variant = word.indexOf('(');
        const QByteArray base = variant > 0 ? word.left(variant) : word;
        if (ngram_wid(languageModel, base.constData()) == unknown)
            continue;
        const QByteArray phones = line.mid(space + 1).simplified();
        if (ps_add_word(decoder_, word.constData(), phones.constData(), FALSE) >= 0)
            ++added;
    }
    return added;
}

bool PocketSphinxModel::hasLiveSearch() const {
    // Without options of its own a stream is decoded by the recordings' search: a search is a
    // third of a language's memory.
    return liveArguments_ && !liveArguments_->isEmpty();
}

bool PocketSphinxModel::addLiveSearch() {
    // A search takes its options from the decoder's configuration when it is made: the live
    // options are set for that moment, then the decoder's own come back for anything made later.
    cmd_ln_t* config = ps_get_config(decoder_);
    Arguments live(*liveArguments_);
    if (!live.parseInto(config))
        return false;
    const bool made = ps_set_lm(decoder_, kLiveSearch, searchModel()) == 0;
    live.restoring(decoderArguments_).parseInto(config);
    return made;
}

bool PocketSphinxModel::ensureFileSearch() {
    // Made with the decoder's default options: the live ones are only set while the live
    // search is made.
    if (!hasFileSearch_)
        hasFileSearch_ = ps_set_lm(decoder_, kFileSearch, searchModel()) == 0;
    return hasFileSearch_;
}

void PocketSphinxModel::dropFileSearch() {
    if (!hasFileSearch_ || !hasLiveSearch())
        return;
    // The decoder must never be left pointing at a search that is gone.
    ps_set_search(decoder_, kLiveSearch);
    ps_unset_search(decoder_, kFileSearch);
    hasFileSearch_ = false;
    // Its 30 MB came in many pieces, and the C library would keep them.
    trimHeap();
}

void PocketSphinxModel::warmUp() {
    // The decoder adapts to the channel as it hears speech; its very first utterance comes out
    // much worse than the same audio decoded again. A short clip gets that over with now, fed
    // the way dictations will feed it: in pieces when streams are live, else whole. Only the
    // clip's cepstral mean is not kept (below); the recordings' search made later starts from
    // the rest.
    if (warmUpClip_.empty())
        return;
    if (!liveArguments_) {
        decode(warmUpClip_);
        return;
    }
    const LiveHolder holder = newLiveHolder();
    startUtterance(holder);
    for (std::size_t at = 0; at < warmUpClip_.size(); at += kLiveWarmUpPiece) {
        const auto end = std::min(warmUpClip_.size(), at + kLiveWarmUpPiece);
        process(holder,
                std::vector<std::int16_t>(warmUpClip_.begin() + static_cast<std::ptrdiff_t>(at),
                                          warmUpClip_.begin() + static_cast<std::ptrdiff_t>(end)));
    }
    endUtterance(holder);
    restoreInitialCepstralMean();
}

void PocketSphinxModel::restoreInitialCepstralMean() {
    // The clip's voice is not the user's: a first dictation normalised with the acoustic model's
    // own mean (of its training speakers, from the model's feature parameters) comes out closer
    // for voices and microphones it has not heard than one normalised with the clip's.
    const char* configured = cmd_ln_str_r(ps_get_config(decoder_), "-cmninit");
    cmn_t* cmn = ps_get_feat(decoder_)->cmn_struct;
    if (!configured || !cmn)
        return;
    const QList<QByteArray> initial = QByteArray(configured).split(',');
    std::vector<mfcc_t> mean(static_cast<std::size_t>(cmn->veclen), 0);
    for (qsizetype i = 0; i < initial.size() && i < cmn->veclen; ++i)
        mean[static_cast<std::size_t>(i)] = static_cast<mfcc_t>(initial[i].toFloat());
    cmn_live_set(cmn, mean.data());
}

void PocketSphinxModel::whenFree(std::function<void()> job) {
    if (holder_ == 0)
        job();
    else
        waiting_.push_back(std::move(job));
}

std::optional<SpeechRecognitionResult>
PocketSphinxModel::decode(const std::vector<std::int16_t>& samples, const QStringList& userWords) {
    Q_ASSERT(holder_ == 0);
    if (!decoder_ || holder_ != 0 || samples.size() < kMinimumSamples)
        return SpeechRecognitionResult{};
    useWords(userWords);
    if (!ensureFileSearch())
        return std::nullopt;
    ps_set_search(decoder_, kFileSearch);
    // The whole recording at once lets the decoder normalise over the full utterance: its own
    // cepstral mean, not the running one the live utterances before it left (another voice or
    // microphone, or the warm-up clip). The front end turns itself to the running mean once it
    // is fed in pieces, and would keep it for whole recordings too; the next live utterance
    // turns it back.
    // (A model without cepstral mean normalisation is left without.)
    if (feat_t* feat = ps_get_feat(decoder_); feat->cmn != CMN_NONE && feat->cmn_struct)
        feat->cmn = CMN_BATCH;
    ps_start_utt(decoder_);
    ps_process_raw(decoder_, samples.data(), samples.size(), FALSE, TRUE);
    ps_end_utt(decoder_);
    SpeechRecognitionResult result = collectResult();
    // After this job has handed the result on; a recording queued meanwhile still finds it.
    enqueue([this] { dropFileSearch(); });
    return result;
}

PocketSphinxModel::LiveHolder PocketSphinxModel::newLiveHolder() {
    return ++lastHolder_;
}

void PocketSphinxModel::startUtterance(LiveHolder holder, const QStringList& userWords) {
    if (!decoder_ || !liveArguments_)
        return;
    if (inUtterance_)
        ps_end_utt(decoder_); // a stream that vanished without letting go
    inUtterance_ = false;
    dropFileSearch(); // made for a recording that never came
    useWords(userWords);
    holder_ = holder;
    ps_set_search(decoder_, hasLiveSearch() ? kLiveSearch : kFileSearch);
    ps_start_utt(decoder_);
    inUtterance_ = true;
    utteranceSamples_ = 0;
}

void PocketSphinxModel::process(LiveHolder holder, const std::vector<std::int16_t>& samples) {
    if (!decoder_ || holder_ != holder || holder == 0 || samples.empty())
        return;
    ps_process_raw(decoder_, samples.data(), samples.size(), FALSE, FALSE);
    utteranceSamples_ += samples.size();
}

SpeechRecognitionResult PocketSphinxModel::endUtterance(LiveHolder holder) {
    if (!decoder_ || holder_ != holder || holder == 0)
        return {};
    ps_end_utt(decoder_);
    inUtterance_ = false;
    // As for a file: too little audio is nothing recognised.
    SpeechRecognitionResult result;
    if (utteranceSamples_ >= kMinimumSamples)
        result = collectResult();
    release(holder);
    return result;
}

void PocketSphinxModel::release(LiveHolder holder) {
    if (holder_ != holder || holder == 0)
        return;
    if (inUtterance_)
        ps_end_utt(decoder_);
    inUtterance_ = false;
    holder_ = 0;
    // The recordings that waited go first, before any stream that began after them.
    for (std::function<void()>& job : std::exchange(waiting_, {}))
        worker_.start(std::move(job), 1);
}

void PocketSphinxModel::prepareForRecording() {
    if (decoder_ && holder_ == 0)
        ensureFileSearch();
}

ngram_model_s* PocketSphinxModel::searchModel() const {
    return languageSet_ ? languageSet_ : languageModel_;
}

void PocketSphinxModel::useWords(const QStringList& userWords) {
    if (!decoder_ || inUtterance_ || userWords == userWords_)
        return;
    userWords_ = userWords;
    // Only words the searches can reach: those with a pronunciation (the dictionary holds only
    // words of the language model, and those added here).
    QStringList usable;
    std::vector<std::pair<QByteArray, QByteArray>> pronounced; // words to add, with their phones
    for (const QString& word : userWords.mid(0, kMaximumUserWords)) {
        const QByteArray spelled = word.toUtf8();
        if (char* known = ps_lookup_word(decoder_, spelled.constData())) {
            ckd_free(known);
            usable << word;
        } else if (const QString phones = pronouncer_ ? pronouncer_->pronounce(word) : QString();
                   !phones.isEmpty()) {
            pronounced.emplace_back(spelled, phones.toLatin1());
            usable << word;
        }
    }
    if (usable == favouredWords_)
        return;
    // The searches go first: adding a word to the dictionary also adds it to the language model
    // of every search there is, for good, and a word the user removes must go with its entry.
    // Only the user's model knows the added words; the dictionary keeps their pronunciations.
    ps_unset_search(decoder_, kLiveSearch);
    ps_unset_search(decoder_, kFileSearch);
    const bool hadFileSearch = std::exchange(hasFileSearch_, false);
    for (const auto& [word, phones] : pronounced) {
        if (ps_add_word(decoder_, word.constData(), phones.constData(), FALSE) < 0)
            usable.removeOne(QString::fromUtf8(word));
    }
    ngram_model_s* set = nullptr;
    if (ngram_model_s* words = usable.isEmpty() ? nullptr : readWordsModel(usable)) {
        ngram_model_s* models[] = {languageModel_, words};
        char language[] = "language", user[] = "user";
        char* names[] = {language, user};
        const auto share = static_cast<float32>(
            std::min(kMaximumUserWordsShare, kUserWordChance * double(usable.size())));
        const float32 weights[] = {1.0f - share, share};
        // The set takes references of its own: one more handed to it would keep the language
        // model (24 MB for English) alive after the decoder is unloaded.
        set = ngram_model_set_init(ps_get_config(decoder_), models, names, weights, 2);
        ngram_model_free(words);
    }
    // Each search keeps a reference to the model it was made with; the old set went with them.
    if (languageSet_)
        ngram_model_free(languageSet_);
    languageSet_ = set;
    favouredWords_ = set ? usable : QStringList();
    if (hasLiveSearch())
        addLiveSearch();
    if (hadFileSearch || !hasLiveSearch())
        ensureFileSearch();
    ps_set_search(decoder_, hasLiveSearch() ? kLiveSearch : kFileSearch);
}

ngram_model_s* PocketSphinxModel::readWordsModel(const QStringList& words) {
    // Each word equally likely; the sentence marks never come from this model.
    QTemporaryFile file(QDir::tempPath() + QStringLiteral("/vesk-words-XXXXXX.lm"));
    if (!file.open())
        return nullptr;
    QByteArray arpa = "\\data\\\nngram 1=" + QByteArray::number(words.size() + 2) +
                      "\n\n\\1-grams:\n-99.0 <s>\n-99.0 </s>\n";
    const QByteArray probability = QByteArray::number(-std::log10(double(words.size())), 'f', 4);
    for (const QString& word : words)
        arpa += probability + ' ' + word.toUtf8() + '\n';
    arpa += "\n\\end\\\n";
    if (file.write(arpa) != arpa.size() || !file.flush())
        return nullptr;
    return ngram_model_read(ps_get_config(decoder_), QFile::encodeName(file.fileName()).constData(),
                            NGRAM_ARPA, ps_get_logmath(decoder_));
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
