#pragma once

#include "platform/SpeechBackend.h"

#include <QString>
#include <QStringList>
#include <QThreadPool>
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

struct ps_decoder_s;
struct ngram_model_s;

namespace vesk {

class FlitePronouncer;

// The three files of a PocketSphinx model found in one folder.
struct PocketSphinxModelFiles {
    QString acousticModel; // a folder holding "mdef", "means", …
    QString dictionary;    // pronunciations, "*.dict" or "*.dic"
    QString languageModel; // "*.lm.bin", "*.lm" or "*.lm.DMP" (never the phone model)

    // Looks for the three in `folder`: the acoustic model is the folder itself when it holds
    // "mdef", else its first subfolder that does. Absent when any of the three is missing.
    static std::optional<PocketSphinxModelFiles> find(const QString& folder);
    bool operator==(const PocketSphinxModelFiles&) const = default;
};

// One loaded PocketSphinx decoder per language and the worker thread that owns it. A decoder
// decodes one utterance at a time and is not thread-safe, so every job of this model runs on its
// single worker, in order; two models (two languages) decode in parallel. The decoder is loaded
// on first use and kept until unload() (the backend unloads a language left idle), after which
// the next use loads it again.
//
// Whole recordings and live streams share the decoder: its acoustic model, pronunciations and
// language model are in memory once, and each way of feeding has its own search over them (a
// search costs about 30 MB for English): one with the decoder's default options for recordings,
// and one made with the live options for streams. A dictation's recording is decoded only when
// no live stream could do it (it fell behind or failed), so while streams have a search of their
// own the recordings' search is made for a recording and dropped after it: waiting in the tray,
// a language keeps one search.
//
// The user's words (the dictionary's) are favoured through a small model of their own that both
// searches interpolate with the language's; a word the dictionary lacks is added with a
// pronunciation from flite. The searches are made again when the words change.
//
// A live utterance holds the decoder from startUtterance() until endUtterance() or release(); a
// recording that comes meanwhile waits for it (whenFree), so the two never use the decoder at
// once. They also share the decoder's adaptation to the speaker's channel: a recording decoded
// after streams starts from what they heard, which can change a word or two against a decoder of
// its own.
class PocketSphinxModel {
  public:
    // A live stream's claim on the decoder.
    using LiveHolder = std::uint64_t;

    // `liveArguments`: the options of the live search, e.g. {"-fwdflat", "no"}; empty, streams
    // use the recordings' search; absent, the model only decodes whole recordings.
    // `pronouncer`, when given, pronounces the user's words that the dictionary lacks; it must
    // outlive the model.
    // `decoderArguments`: options of the whole decoder (front end, weights, beams), which both
    // searches start from.
    PocketSphinxModel(QString locale, PocketSphinxModelFiles files,
                      std::vector<std::int16_t> warmUpClip,
                      std::optional<QStringList> liveArguments = std::nullopt,
                      const FlitePronouncer* pronouncer = nullptr,
                      QStringList decoderArguments = {});
    ~PocketSphinxModel();
    PocketSphinxModel(const PocketSphinxModel&) = delete;
    PocketSphinxModel& operator=(const PocketSphinxModel&) = delete;

    const QString& locale() const { return locale_; }
    const PocketSphinxModelFiles& files() const { return files_; }

    // Runs `job` on this model's worker thread after the jobs queued before it.
    void enqueue(std::function<void()> job);

    // Worker thread only. Loads the decoder unless it is loaded; returns an error sentence, or
    // an empty string when the decoder is ready.
    QString ensureLoaded();
    // Worker thread only: runs `job` now when no live utterance holds the decoder, else as the
    // next job once the holder lets go.
    void whenFree(std::function<void()> job);
    // Worker thread only, after ensureLoaded() and with the decoder free: decodes 16 kHz mono
    // audio as one utterance, favouring `userWords` (see useWords). Absent when the
    // recordings' search could not be made.
    std::optional<SpeechRecognitionResult> decode(const std::vector<std::int16_t>& samples,
                                                  const QStringList& userWords = {});
    // Worker thread only, after ensureLoaded() and with no utterance open: the user's own words
    // (lower case, e.g. the dictionary's) are recognised from now on. A word the model knows is
    // favoured; one it lacks is added with a pronunciation from the pronouncer (none without
    // one). The searches are made again only when the words changed (about 0.1 s each).
    void useWords(const QStringList& userWords);
    // The words the searches favour now: those of useWords() that could be used.
    const QStringList& favouredWords() const { return favouredWords_; }
    // The sentence for a model that cannot be loaded.
    QString loadError() const;

    // Any thread: a claim for one live stream, never handed out twice.
    LiveHolder newLiveHolder();
    // Worker thread only, after ensureLoaded(): one utterance fed in pieces by `holder`.
    // Starting takes the decoder (favouring `userWords`), ending an utterance a vanished holder
    // left open; feeding and ending do nothing for a holder that does not hold it.
    void startUtterance(LiveHolder holder, const QStringList& userWords = {});
    void process(LiveHolder holder, const std::vector<std::int16_t>& samples);
    // Ends the utterance and lets go of the decoder.
    SpeechRecognitionResult endUtterance(LiveHolder holder);
    // Lets go of the decoder without a result (the stream was cancelled or dropped).
    void release(LiveHolder holder);
    // Worker thread only: makes the recordings' search ahead of a recording that is coming (a
    // stream was given up while the user still speaks), so that it is not made after the
    // release. The next live utterance drops it again when no recording came.
    void prepareForRecording();

    // Waits until the worker has run every queued job; false when `timeoutMs` passed first.
    // Recordings waiting for a live utterance to let go are queued only once it does.
    bool waitUntilIdle(int timeoutMs);

    // Seconds the last load took (decoder creation plus warm-up), once loaded.
    std::optional<double> loadSeconds() const;

    // Worker thread only: frees the decoder and hands its memory back to the system, unless a
    // live utterance holds it or a recording waits for it; false then. The decoder's adaptation
    // to the speaker's channel (its running cepstral mean) is kept, and the next load starts
    // from it instead of warming up again.
    bool unload();
    // Any thread: the decoder is in memory.
    bool isLoaded() const { return loaded_; }
    // Any thread: live streams of this model count themselves from their creation until they
    // let go of the decoder; while one is open, the model is in use.
    void streamOpened() { ++openStreams_; }
    void streamClosed() { --openStreams_; }
    bool hasOpenStreams() const { return openStreams_ > 0; }

  private:
    QString load();
    // Adds the dictionary's pronunciations of the words `languageModel` knows; how many.
    int addPronunciations(ngram_model_s* languageModel);
    bool hasLiveSearch() const;
    bool addLiveSearch();
    // The recordings' search, made unless it is there; false when it cannot be made.
    bool ensureFileSearch();
    // Drops the recordings' search when streams have one of their own; called where no recording
    // is being decoded.
    void dropFileSearch();
    void warmUp();
    // The decoder's running cepstral mean: what it learnt of the channel, kept across an unload.
    void saveChannelAdaptation();
    bool restoreChannelAdaptation();
    // The live utterances' running cepstral mean back to where the model starts it.
    void restoreInitialCepstralMean();
    SpeechRecognitionResult collectResult();
    // The language model the searches are made over: the model's own, or the set that
    // interpolates it with the user's words.
    ngram_model_s* searchModel() const;
    // A unigram model of `words`, read from a temporary ARPA file; null when it cannot be made.
    ngram_model_s* readWordsModel(const QStringList& words);

    const QString locale_;
    const PocketSphinxModelFiles files_;
    const std::vector<std::int16_t> warmUpClip_;
    const std::optional<QStringList> liveArguments_;
    const QStringList decoderArguments_;
    ps_decoder_s* decoder_ = nullptr;
    // The decoder's language model, kept to make the recordings' search again.
    ngram_model_s* languageModel_ = nullptr;
    const FlitePronouncer* pronouncer_;
    // The words useWords() was last given, those it could use, and the set of the language
    // model with their model (null while there are none).
    QStringList userWords_;
    QStringList favouredWords_;
    ngram_model_s* languageSet_ = nullptr;
    bool hasFileSearch_ = false;
    // Worker thread only: the live stream whose utterance is open (0: none), the recordings
    // waiting for it, and the samples its utterance has had.
    LiveHolder holder_ = 0;
    bool inUtterance_ = false;
    std::vector<std::function<void()>> waiting_;
    std::size_t utteranceSamples_ = 0;
    std::atomic<LiveHolder> lastHolder_{0};
    std::atomic<bool> loaded_{false};
    std::atomic<int> openStreams_{0};
    // Worker thread only: the cepstral mean the last unloaded decoder had (empty: none yet).
    std::vector<float> channelMeans_;
    mutable std::mutex statsMutex_;
    std::optional<double> loadSeconds_;
    QThreadPool worker_;
};

} // namespace vesk
