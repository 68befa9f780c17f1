#include "linux/PocketSphinxBackend.h"

#include "linux/FlitePronouncer.h"
#include "linux/PocketSphinxModel.h"
#include "linux/PocketSphinxStream.h"
#include "linux/SpeechAudioReader.h"
#include "platform/LocaleIdentifier.h"
#include "platform/RecognisedPunctuation.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QStandardPaths>

#include <atomic>
#include <cstring>
#include <map>
#include <mutex>

namespace vesk {

namespace {

// This file's texts, under the context the catalogue knows them by.
struct PocketSphinxBackendTexts {
    Q_DECLARE_TR_FUNCTIONS(PocketSphinxBackend)
};

// The clip is headerless 16-bit samples copied in the machine's byte order. An odd last byte is
// dropped: 5 bytes give 2 samples. An empty result is allowed, as the model then skips its
// warm-up.
std::vector<std::int16_t> builtInWarmUpClip() {
    QFile file(QStringLiteral(":/vesk/speech/warmup-16k.raw"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    std::vector<std::int16_t> samples(static_cast<size_t>(bytes.size()) / 2);
    std::memcpy(samples.data(), bytes.constData(), samples.size() * 2);
    return samples;
}

// The words of the user's contextual strings (their dictionary's spoken forms) as the models'
// dictionaries spell them: lower case, each once, in their order.
QStringList userWords(const QStringList& contextualStrings) {
    static const QRegularExpression separators(QStringLiteral("[^\\p{L}']+"));
    QStringList words;
    for (const QString& text : contextualStrings) {
        for (QString word : text.toLower().split(separators, Qt::SkipEmptyParts)) {
            while (word.startsWith('\''))
                word.remove(0, 1);
            while (word.endsWith('\''))
                word.chop(1);
            if (!word.isEmpty() && !words.contains(word))
                words << word;
        }
    }
    return words;
}

class Task final : public SpeechRecognitionTask {
  public:
    void cancel() override { cancelled_ = true; }
    bool isCancelled() const { return cancelled_; }

  private:
    // Atomic because the caller may cancel while the worker reads it. A queued job looks at it
    // once, when it starts, so a later cancel does not stop the decoding or the report.
    std::atomic<bool> cancelled_{false};
};

// PocketSphinx writes plain lower-case words; asked for punctuation, its reports are handed on
// as a recogniser that punctuates would have written them.
SpeechReportHandler punctuating(SpeechReportHandler handler, const QString& locale) {
    return [handler = std::move(handler), locale](const SpeechTaskReport& report) {
        if (!report.result) {
            handler(report);
            return;
        }
        handler(SpeechTaskReport{RecognisedPunctuation::punctuated(*report.result, locale),
                                 report.error});
    };
}

// A live stream whose final report is punctuated.
class PunctuatingStream final : public SpeechStream {
  public:
    PunctuatingStream(std::shared_ptr<SpeechStream> stream, QString locale)
        : stream_(std::move(stream)), locale_(std::move(locale)) {}

    void append(std::span<const std::int16_t> samples, AudioFormat format) override {
        stream_->append(samples, format);
    }
    void finish(SpeechReportHandler handler) override {
        stream_->finish(punctuating(std::move(handler), locale_));
    }
    void cancel() override { stream_->cancel(); }
    bool hasFailed() const override { return stream_->hasFailed(); }

  private:
    std::shared_ptr<SpeechStream> stream_;
    QString locale_;
};

} // namespace

struct PocketSphinxBackend::State : std::enable_shared_from_this<PocketSphinxBackend::State> {
    Options options;
    mutable std::mutex mutex;
    // Loaded (or loading) models by locale and acoustic model folder, one decoder each for
    // recordings and live streams alike; kept for the process.
    std::map<std::pair<QString, QString>, std::unique_ptr<PocketSphinxModel>> models;
    std::shared_ptr<std::atomic<int>> openStreams = std::make_shared<std::atomic<int>>(0);
    // Made with the first English model; kept for the process, as the models are.
    std::unique_ptr<FlitePronouncer> pronouncer;

    // No files means the locale is known but has no model here; the recogniser made from it
    // reports that as a failure.
    struct Resolved {
        QString locale;
        std::optional<PocketSphinxModelFiles> files;
    };

    // Installed models by canonical locale; the user's folder wins over the system's.
    std::map<QString, PocketSphinxModelFiles> installed() const {
        std::map<QString, PocketSphinxModelFiles> found;
        // The user's folder is scanned first and the first complete model for a locale is kept.
        // The disk is read on every call, so a model added while the program runs is found by the
        // next request.
        for (const QString& base : {options.userModelFolder, options.systemModelFolder}) {
            const QDir dir(base);
            for (const QString& name :
                 dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
                const QString locale = LocaleIdentifier::canonical(name);
                if (locale.isEmpty() || found.count(locale))
                    continue;
                // A folder with parts missing does not claim its locale, so a complete one in the
                // system's folder can still serve it.
                if (auto files = PocketSphinxModelFiles::find(dir.filePath(name)))
                    found.emplace(locale, *files);
            }
        }
        return found;
    }

    // The locale a request for `identifier` is served by: the same locale when it is installed,
    // else an installed locale of the same language (a region without its own model), else the
    // same or a same-language locale that is known but not installed.
    std::optional<Resolved> resolve(const QString& identifier) const {
        const QString locale = LocaleIdentifier::canonical(identifier);
        if (locale.isEmpty())
            return std::nullopt;
        const QString language = LocaleIdentifier::language(locale);
        const auto models = installed();
        if (auto it = models.find(locale); it != models.end())
            return Resolved{locale, it->second};
        // The map is sorted, so the choice is stable: es-AR with both es-ES and es-MX installed
        // gets es-ES. This runs before the known list is consulted, so es-MX with only es-ES
        // installed gets the working es-ES model rather than an exact match without files.
        for (const auto& [installedLocale, files] : models) {
            if (LocaleIdentifier::language(installedLocale) == language)
                return Resolved{installedLocale, files};
        }
        const QStringList& known = knownLocales();
        if (known.contains(locale))
            return Resolved{locale, std::nullopt};
        for (const QString& knownLocale : known) {
            if (LocaleIdentifier::language(knownLocale) == language)
                return Resolved{knownLocale, std::nullopt};
        }
        return std::nullopt;
    }

    PocketSphinxModel& model(const QString& locale, const PocketSphinxModelFiles& files) {
        std::lock_guard lock(mutex);
        auto& slot = models[{locale, files.acousticModel}];
        if (!slot || !(slot->files() == files)) {
            if (!options.warmUpClip)
                options.warmUpClip = builtInWarmUpClip();
            // flite's rules are English ones, in the English models' phones.
            const bool english = LocaleIdentifier::language(locale) == QLatin1String("en");
            if (english && !pronouncer)
                pronouncer = std::make_unique<FlitePronouncer>();
            // A replaced model folder gets a fresh decoder; the old one finishes its queue.
            auto fresh = std::make_unique<PocketSphinxModel>(
                locale, files, *options.warmUpClip,
                options.liveRecognition ? std::optional(options.liveDecoderArguments)
                                        : std::nullopt,
                english ? pronouncer.get() : nullptr, options.decoderArguments);
            if (slot)
                retired.push_back(std::move(slot));
            slot = std::move(fresh);
        }
        return *slot;
    }

    std::vector<std::unique_ptr<PocketSphinxModel>> retired;
    // The pending idle unload of each model used since it was loaded.
    std::map<PocketSphinxModel*, Scheduler::TaskId> idleUnloads;

    // `model` is being used: its idle time starts again.
    void used(PocketSphinxModel* model) {
        std::lock_guard lock(mutex);
        if (!options.scheduler)
            return;
        Scheduler::TaskId& task = idleUnloads[model];
        options.scheduler->cancel(task);
        task =
            options.scheduler->schedule(options.idleUnloadDelay, [weak = weak_from_this(), model] {
                if (const auto self = weak.lock())
                    self->unloadIdle(model);
            });
    }

    void unloadIdle(PocketSphinxModel* model) {
        {
            std::lock_guard lock(mutex);
            idleUnloads.erase(model);
        }
        // A dictation longer than the idle time is still a use.
        if (model->hasOpenStreams()) {
            used(model);
            return;
        }
        // After the jobs queued before it; a recording or stream begun meanwhile re-armed the
        // timer, and the model reloads for anything queued after.
        model->enqueue([model] { model->unload(); });
    }

    void stopUnloading() {
        std::lock_guard lock(mutex);
        if (options.scheduler) {
            for (const auto& [model, task] : idleUnloads)
                options.scheduler->cancel(task);
        }
        idleUnloads.clear();
        options.scheduler = nullptr;
    }
};

namespace {

class Recognizer final : public SpeechRecognizer {
  public:
    Recognizer(std::shared_ptr<PocketSphinxBackend::State> state, QString locale,
               std::optional<PocketSphinxModelFiles> files)
        : state_(std::move(state)), locale_(std::move(locale)), files_(std::move(files)) {}

    QString localeIdentifier() const override { return locale_; }
    // True even without a model, so that recognize can tell the user which locale lacks one.
    bool isAvailable() const override { return true; }
    bool supportsOnDeviceRecognition() const override { return files_.has_value(); }

    void prepare() override {
        if (!files_)
            return;
        PocketSphinxModel* model = &state_->model(locale_, *files_);
        state_->used(model);
        model->enqueue([model] { model->ensureLoaded(); });
    }

    std::shared_ptr<SpeechStream> startStream(const SpeechRequest& request) override {
        if (!files_ || !state_->options.liveRecognition)
            return nullptr;
        PocketSphinxModel& model = state_->model(locale_, *files_);
        state_->used(&model);
        auto stream = std::make_shared<PocketSphinxStream>(
            model, state_->options.maximumLiveBacklogSeconds, state_->openStreams);
        stream->begin(userWords(request.contextualStrings.value_or(QStringList())));
        if (request.addsPunctuation)
            return std::make_shared<PunctuatingStream>(std::move(stream), locale_);
        return stream;
    }

    std::shared_ptr<SpeechRecognitionTask> recognize(const SpeechRequest& request,
                                                     SpeechReportHandler handler) override {
        auto task = std::make_shared<Task>();
        if (!files_) {
            handler(SpeechTaskReport::failure(
                PocketSphinxBackendTexts::tr("No offline speech model for %1 is installed.")
                    .arg(locale_)));
            return task;
        }
        // The contextual strings' words join the model's vocabulary, favoured.
        if (request.addsPunctuation)
            handler = punctuating(std::move(handler), locale_);
        PocketSphinxModel* model = &state_->model(locale_, *files_);
        state_->used(model);
        model->enqueue([model, task, path = request.filePath, handler = std::move(handler),
                        words = userWords(request.contextualStrings.value_or(QStringList()))] {
            if (task->isCancelled()) {
                handler(SpeechTaskReport::failure(
                    PocketSphinxBackendTexts::tr("Recognition was cancelled.")));
                return;
            }
            // The file first: a bad recording is reported without waiting for a model to load.
            SpeechAudioReader::Audio audio = SpeechAudioReader::readMono16k(path);
            if (!audio.error.isEmpty()) {
                handler(SpeechTaskReport::failure(audio.error));
                return;
            }
            if (const QString error = model->ensureLoaded(); !error.isEmpty()) {
                handler(SpeechTaskReport::failure(error));
                return;
            }
            // The live stream this file falls back from has let go of the decoder by now; a
            // stream of a later dictation that holds it finishes first.
            model->whenFree([model, samples = std::move(audio.samples), handler, words] {
                const std::optional<SpeechRecognitionResult> result = model->decode(samples, words);
                handler(result ? SpeechTaskReport::finalResult(*result)
                               : SpeechTaskReport::failure(model->loadError()));
            });
        });
        return task;
    }

  private:
    std::shared_ptr<PocketSphinxBackend::State> state_;
    QString locale_;
    std::optional<PocketSphinxModelFiles> files_;
};

} // namespace

PocketSphinxBackend::PocketSphinxBackend() : PocketSphinxBackend(Options{}) {
}

PocketSphinxBackend::PocketSphinxBackend(Options options) : state_(std::make_shared<State>()) {
    if (options.userModelFolder.isEmpty())
        options.userModelFolder = defaultUserModelFolder();
    if (options.systemLocale.isEmpty())
        options.systemLocale = QLocale::system().name();
    state_->options = std::move(options);
}

PocketSphinxBackend::~PocketSphinxBackend() {
    // Recognisers may keep the state alive; the scheduler may go with the backend.
    state_->stopUnloading();
}

SpeechAuthorization PocketSphinxBackend::authorizationStatus() const {
    return SpeechAuthorization::authorized;
}

SpeechAuthorization PocketSphinxBackend::requestAuthorization() {
    return SpeechAuthorization::authorized;
}

const QStringList& PocketSphinxBackend::knownLocales() {
    // Languages for which acoustic models, dictionaries and language models are published.
    static const QStringList locales = {"ca-ES", "de-DE", "el-GR", "en-IN", "en-US", "es-ES",
                                        "es-MX", "fa-IR", "fr-FR", "hi-IN", "it-IT", "kk-KZ",
                                        "nl-NL", "pt-BR", "ru-RU", "zh-CN"};
    return locales;
}

QString PocketSphinxBackend::defaultUserModelFolder() {
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.local/share");
    return base + QStringLiteral("/Vesk/speech-models");
}

// Includes known locales without an installed model, so a listed locale can still fail when used.
QStringList PocketSphinxBackend::supportedLocales() const {
    QStringList locales = knownLocales();
    for (const auto& entry : state_->installed()) {
        if (!locales.contains(entry.first))
            locales << entry.first;
    }
    locales.sort();
    return locales;
}

// Null when the identifier has no canonical form or no installed or known locale shares its
// language. The files are fixed here: after a model is installed, a new recogniser is needed to
// use it.
std::shared_ptr<SpeechRecognizer> PocketSphinxBackend::recognizer(const QString& identifier) {
    const auto resolved = state_->resolve(identifier);
    if (!resolved)
        return nullptr;
    return std::make_shared<Recognizer>(state_, resolved->locale, resolved->files);
}

// Can be null too: a system language that is neither known nor installed does not fall back to
// English.
std::shared_ptr<SpeechRecognizer> PocketSphinxBackend::defaultRecognizer() {
    const QString system = LocaleIdentifier::canonical(state_->options.systemLocale);
    // A system without a language setting ("C") speaks English, as its messages do.
    return recognizer(system.isEmpty() ? QStringLiteral("en-US") : system);
}

QStringList PocketSphinxBackend::defaultLiveDecoderArguments() {
    // No flat second pass: the text is there within tens of milliseconds of the last buffer.
    // The decoder's wider beams (below) with at most 6,000 active HMMs a frame: a noisy room
    // or a voice far from the model can widen the search without bound, and a live stream
    // must keep up with the speaker. The cap changed no word on either set of speech.
    return QStringLiteral("-fwdflat no -maxhmmpf 6000").split(' ');
}

QStringList PocketSphinxBackend::defaultDecoderArguments() {
    // Measured with bench_recogniser on synthesized sentences and on recordings of real
    // speakers (read speech, commands, accents, a telephone channel, a meeting).
    // - Wider beams than PocketSphinx's (1e-48, 7e-29 for words): real voices fit the acoustic
    //   model less well, so the right path scores further below the best one and the default
    //   beams prune it; the search then makes up a word. Fewer errors on both kinds of speech
    //   for about half as much decoding time again, well inside the live budget.
    // - The second passes (flat and best path) weigh the language model one step less than
    //   their defaults (8.5, 9.5), still more than the first pass does (6.5): a general model of
    //   English otherwise turns rare words and names a real speaker says into common ones.
    return QStringLiteral("-beam 1e-60 -pbeam 1e-60 -wbeam 1e-40 -fwdflatlw 8 -bestpathlw 8.5")
        .split(' ');
}

bool PocketSphinxBackend::isModelLoaded(const QString& locale) const {
    const QString canonical = LocaleIdentifier::canonical(locale);
    std::lock_guard lock(state_->mutex);
    for (const auto& [key, model] : state_->models) {
        if (key.first == canonical && model->isLoaded())
            return true;
    }
    return false;
}

int PocketSphinxBackend::openLiveStreams() const {
    return *state_->openStreams;
}

// The timeout applies to each model in turn, so three busy models at 1000 ms can take almost 3
// seconds. Replaced models are not waited for.
bool PocketSphinxBackend::waitForLiveWorkers(int timeoutMs) {
    std::vector<PocketSphinxModel*> models;
    {
        // Only the pointers are gathered under the lock; holding it while waiting would block
        // anyone asking for a model.
        std::lock_guard lock(state_->mutex);
        for (const auto& entry : state_->models)
            models.push_back(entry.second.get());
    }
    for (PocketSphinxModel* model : models) {
        if (!model->waitUntilIdle(timeoutMs))
            return false;
    }
    return true;
}

// Matches the exact locale without the same-language fallback: if es-ES serves es-MX, asking for
// es-MX finds nothing. Also empty while the model is still loading.
std::optional<double> PocketSphinxBackend::modelLoadSeconds(const QString& locale) const {
    const QString canonical = LocaleIdentifier::canonical(locale);
    std::lock_guard lock(state_->mutex);
    for (const auto& [key, model] : state_->models) {
        if (key.first == canonical)
            return model->loadSeconds();
    }
    return std::nullopt;
}

} // namespace vesk
