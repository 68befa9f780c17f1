#pragma once

#include "platform/Scheduler.h"
#include "platform/SpeechBackend.h"

#include <QString>
#include <QStringList>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace vesk {

// The machine's speech recogniser on Linux: PocketSphinx with one model per locale. A locale is
// installed when its model folder is present: a folder named after the locale (e.g. "de-DE")
// under the user's model folder, or under the system's model folder (Debian's
// pocketsphinx-en-us puts English in /usr/share/pocketsphinx/model/en-us). Each folder holds
// an acoustic model folder, a pronunciation dictionary and a language model.
//
// Recognition never leaves the machine and needs no permission, so the backend is always
// authorized. Each model is loaded at its first use, warmed up, and kept for later dictations:
// one decoder per language serves both the live stream and the recording. Each runs on its own
// worker, so two languages are recognised in parallel. Given a scheduler, a language left idle
// (five minutes by default) is unloaded, as Whisper is, and loaded again at its next use while the
// user speaks; it keeps its adaptation to the channel, so the reload needs no warm-up. A stream
// that starts with the load holds its audio until the decoder is ready and then catches up. Uses
// (prepare, streams, recordings) and the scheduler belong to the main thread.
class PocketSphinxBackend final : public SpeechBackend {
  public:
    struct Options {
        QString systemModelFolder = QStringLiteral("/usr/share/pocketsphinx/model");
        // Empty: ~/.local/share/Vesk/speech-models.
        QString userModelFolder;
        // Empty: the system's locale; "C" and "POSIX" count as en-US.
        QString systemLocale;
        // 16 kHz mono speech decoded once after loading; absent: the built-in clip.
        std::optional<std::vector<std::int16_t>> warmUpClip;
        // Recognise while the user speaks: each language's decoder gets a second search that is
        // fed the recording as it is made (the first keeps recognising files).
        bool liveRecognition = true;
        // Options of the live search. The flat second pass runs over the whole utterance after
        // the last buffer; off, the text arrives within tens of milliseconds of the end. Empty:
        // streams share the recordings' search (about 30 MB less per language).
        QStringList liveDecoderArguments = defaultLiveDecoderArguments();
        // Options of the whole decoder, which both searches start from: the front end (noise,
        // silence, cepstral mean), the language weight and the beams.
        QStringList decoderArguments = defaultDecoderArguments();
        // Audio allowed to wait for a live decoder before it gives up and the file takes over.
        // A stream that is behind catches up at several seconds of audio per second, always
        // sooner than the whole file could be decoded again, so this bounds the memory that a
        // hopelessly slow decoder would pile up, not the user's wait: audio arrives in bursts,
        // and the decoder may still be loading or busy with an earlier recording when it starts.
        double maximumLiveBacklogSeconds = 30;
        // Times the unloading of idle languages; must outlive the backend. Absent: every model
        // stays loaded once it is.
        Scheduler* scheduler = nullptr;
        // A language is unloaded this long after its last use began (prepare, a stream or a
        // recording); a live stream still open then puts it off by as long again.
        Duration idleUnloadDelay = std::chrono::minutes(5);
    };
    static QStringList defaultLiveDecoderArguments();
    static QStringList defaultDecoderArguments();

    PocketSphinxBackend();
    explicit PocketSphinxBackend(Options options);
    ~PocketSphinxBackend() override;

    SpeechAuthorization authorizationStatus() const override;
    SpeechAuthorization requestAuthorization() override;
    QStringList supportedLocales() const override;
    std::shared_ptr<SpeechRecognizer> recognizer(const QString& localeIdentifier) override;
    std::shared_ptr<SpeechRecognizer> defaultRecognizer() override;

    // Seconds the model of `locale` took to load and warm up, once it has been loaded.
    std::optional<double> modelLoadSeconds(const QString& locale) const;
    // Whether the decoder of `locale` is in memory now.
    bool isModelLoaded(const QString& locale) const;

    // Live streams whose utterance is still open on a decoder.
    int openLiveStreams() const;
    // Waits until the decoders' workers have nothing left to do.
    bool waitForLiveWorkers(int timeoutMs);

    // The locales with a published PocketSphinx model, installed here or not.
    static const QStringList& knownLocales();
    static QString defaultUserModelFolder();

    struct State;

  private:
    std::shared_ptr<State> state_;
};

} // namespace vesk
