#pragma once

#include "platform/SpeechBackend.h"

#include <QString>
#include <QStringList>
#include <QThreadPool>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

struct ps_decoder_s;

namespace vesk {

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

// One loaded PocketSphinx decoder and the worker thread that owns it. A decoder decodes one
// utterance at a time and is not thread-safe, so every job of this model runs on its single
// worker, in order; two models (two languages, or a language's file and live decoders) decode
// in parallel. The decoder is loaded on first use and then kept, so only the first dictation in
// a language pays for loading.
class PocketSphinxModel {
  public:
    // How the decoder is fed: a whole recording at once, or buffer by buffer while the user
    // speaks (warmed up the same way, so its running channel estimate is ready).
    enum class Feeding { wholeFile, live };

    // `arguments`: decoder options added to the model's files, e.g. {"-fwdflat", "no"}.
    PocketSphinxModel(QString locale, PocketSphinxModelFiles files,
                      std::vector<std::int16_t> warmUpClip, Feeding feeding = Feeding::wholeFile,
                      QStringList arguments = {});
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
    // Worker thread only, after ensureLoaded(): decodes 16 kHz mono audio as one utterance.
    SpeechRecognitionResult decode(const std::vector<std::int16_t>& samples);

    // Worker thread only, after ensureLoaded(): one utterance fed in pieces. Starting ends an
    // utterance a previous stream left open.
    void startUtterance();
    void process(const std::vector<std::int16_t>& samples);
    SpeechRecognitionResult endUtterance();
    bool inUtterance() const { return inUtterance_; }

    // Waits until the worker has run every queued job; false when `timeoutMs` passed first.
    bool waitUntilIdle(int timeoutMs);

    // Seconds the last load took (decoder creation plus warm-up), once loaded.
    std::optional<double> loadSeconds() const;

  private:
    SpeechRecognitionResult collectResult();

    const QString locale_;
    const PocketSphinxModelFiles files_;
    const std::vector<std::int16_t> warmUpClip_;
    const Feeding feeding_;
    const QStringList arguments_;
    ps_decoder_s* decoder_ = nullptr;
    bool inUtterance_ = false;
    std::size_t utteranceSamples_ = 0;
    mutable std::mutex statsMutex_;
    std::optional<double> loadSeconds_;
    QThreadPool worker_;
};

} // namespace vesk
