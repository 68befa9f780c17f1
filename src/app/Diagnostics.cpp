/*
 * Carries out command-line checks of permissions, locales and transcription, and prints the
 * findings line by line. Findings pass through write(), which also puts them into a report file
 * when the arguments name one, while usage errors go straight to the stream. runTranscribe() picks
 * one of four routes; because recognition is asynchronous, it or the method it calls waits in a
 * local event loop, and callbacks may refer to locals until that loop ends. Optional parts of the
 * Environment are tested before use.
 */
#include "app/Diagnostics.h"

#include "app/WhisperFileLine.h"

#include "stt/MultiLocaleRecognizer.h"
#include "stt/SpeechTranscriber.h"
#include "stt/WhisperTranscriber.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QPointer>
#include <QSaveFile>
#include <QTimer>

#include <algorithm>

namespace vesk {

namespace {
// Labels are left-aligned in 15 characters.
QString labelled(const QString& label, const QString& value) {
    // Pads but never cuts: "app:" gets eleven spaces, and "accessibility:", at 14 characters the
    // longest label, still gets one.
    return label.leftJustified(15) + value;
}
} // namespace

const QStringList& Diagnostics::defaultLocales() {
    static const QStringList locales = {"en-US", "es-CO", "es-MX", "es-ES"};
    return locales;
}

// The stream is held by reference and has to outlive this object.
Diagnostics::Diagnostics(Environment environment, QTextStream& out)
    : environment_(std::move(environment)), out_(out) {
}

QString Diagnostics::authorizationName(SpeechAuthorization status) {
    switch (status) {
    case SpeechAuthorization::notDetermined:
        return QStringLiteral("notDetermined (never asked)");
    case SpeechAuthorization::restricted:
        return QStringLiteral("restricted");
    case SpeechAuthorization::denied:
        return QStringLiteral("denied");
    case SpeechAuthorization::authorized:
        return QStringLiteral("authorized");
    }
    return QStringLiteral("unknown");
}

// Each line is kept in lines_ as well, because the report is rewritten from the first line on
// every call; a run that stops halfway still leaves the lines written so far. Qt::endl flushes, so
// the console keeps pace.
void Diagnostics::write(const QString& line) {
    lines_ << line;
    out_ << line << Qt::endl;
    if (!report_)
        return;
    // The whole report, atomically: a reader never sees half a file. Failures are ignored.
    QSaveFile file(*report_);
    if (file.open(QIODevice::WriteOnly)) {
        file.write((lines_.join('\n') + '\n').toUtf8());
        file.commit();
    }
}

// Looks at the first occurrence only. An absent option and one that is the last argument both give
// nothing, so callers that must tell them apart also check contains().
std::optional<QString> Diagnostics::valueAfter(const QStringList& arguments,
                                               const QString& option) {
    const qsizetype at = arguments.indexOf(option);
    if (at < 0 || at + 1 >= arguments.size())
        return std::nullopt;
    return arguments[at + 1];
}

int Diagnostics::runPermissions(const QStringList& arguments) {
    report_ = valueAfter(arguments, QStringLiteral("--permissions"));
    // The probe answers only yes or no, so the result is authorized or denied and never
    // notDetermined; a probe that was not supplied counts as denied.
    const auto granted = [](const std::function<bool()>& probe) {
        return probe && probe() ? SpeechAuthorization::authorized : SpeechAuthorization::denied;
    };
    const bool trusted = environment_.accessibilityTrusted && environment_.accessibilityTrusted();
    write(labelled("app:", environment_.applicationId.isEmpty() ? QStringLiteral("?")
                                                                : environment_.applicationId));
    write(labelled("path:", environment_.executablePath));
    write(labelled("microphone:", authorizationName(granted(environment_.microphoneGranted))));
    write(labelled("speech:", authorizationName(environment_.backend.authorizationStatus())));
    write(labelled("accessibility:",
                   trusted ? QStringLiteral("trusted") : QStringLiteral("NOT trusted")));
    return 0;
}

int Diagnostics::runLocales(const QStringList& arguments) {
    report_ = valueAfter(arguments, QStringLiteral("--locales"));
    QStringList ids = environment_.backend.supportedLocales();
    std::sort(ids.begin(), ids.end());
    QStringList installed;
    QStringList spanish;
    for (const QString& id : ids) {
        // A locale counts as installed only with its own model, not one of its language.
        const auto recognizer = environment_.backend.recognizer(id);
        if (recognizer && recognizer->supportsOnDeviceRecognition() &&
            recognizer->localeIdentifier() == id)
            installed << id;
        if (id.startsWith(QLatin1String("es")))
            spanish << id;
    }
    write(QStringLiteral("supported: %1").arg(ids.size()));
    write(QStringLiteral("on-device installed: ") + installed.join(", "));
    write(QStringLiteral("spanish supported: ") + spanish.join(", "));
    if (environment_.translationTargets) {
        for (const QString& line : environment_.translationTargets())
            write(line);
    }
    return 0;
}

// Checks the arguments before the first write(), so a usage error touches no report file. After
// that the order of the tests decides the route: --write beats --engine whisper, which beats
// --whisper, and the system recogniser is what remains.
int Diagnostics::runTranscribe(const QStringList& arguments) {
    const auto file = valueAfter(arguments, QStringLiteral("--transcribe"));
    if (!file) {
        out_ << "vesk: --transcribe needs an audio file: vesk --transcribe FILE [LOCALE ...]"
             << Qt::endl;
        return 2;
    }
    if (const auto out = valueAfter(arguments, QStringLiteral("--out")))
        report_ = out;

    const auto engine = valueAfter(arguments, QStringLiteral("--engine"));
    // An --engine at the end of the line has no value and is rejected like an unknown name. Naming
    // pocketsphinx only passes this check: it leaves withWhisperEngine false, so the later tests
    // choose the route.
    if (arguments.contains(QStringLiteral("--engine")) &&
        (!engine ||
         (*engine != QLatin1String("whisper") && *engine != QLatin1String("pocketsphinx")))) {
        out_ << "vesk: --engine takes whisper or pocketsphinx" << Qt::endl;
        return 2;
    }
    const bool withWhisperEngine = engine == QLatin1String("whisper");
    const auto model = valueAfter(arguments, QStringLiteral("--model"));
    if (arguments.contains(QStringLiteral("--model")) && (!model || !withWhisperEngine)) {
        out_ << "vesk: --model NAME goes with --engine whisper" << Qt::endl;
        return 2;
    }

    // Positional values: every argument after the file that is neither an option nor the value
    // of one. With the system recogniser they are the locales to try, in order; with Whisper the
    // first is the language to force.
    QStringList locales;
    const qsizetype fileAt = arguments.indexOf(QStringLiteral("--transcribe")) + 1;
    // Remembers the places of option values, not their text, so a locale that equals a value is
    // not lost. With --transcribe a.wav es-CO --out r.txt en-US the locales are es-CO and en-US,
    // because r.txt stands right after --out. The target of --write can land among them, but that
    // route returns before it reads locales.
    QList<qsizetype> optionValues;
    for (const char* option : {"--out", "--engine", "--model"}) {
        const qsizetype at = arguments.indexOf(QLatin1String(option));
        if (at >= 0)
            optionValues << at + 1;
    }
    for (qsizetype i = fileAt + 1; i < arguments.size(); ++i) {
        if (arguments[i].startsWith(QLatin1String("--")) || optionValues.contains(i))
            continue;
        locales << arguments[i];
    }
    QStringList contextual;
    // Only the system recogniser's route receives these words; the other three do not use them.
    if (arguments.contains(QStringLiteral("--context")) && environment_.dictionaryEntries) {
        for (const DictionaryEntry& entry : environment_.dictionaryEntries())
            contextual << entry.spoken;
    }
    // "--network" would allow recognition off the device; here recognition never leaves it,
    // so the option is accepted and changes nothing.

    write(QStringLiteral("file: ") + QFileInfo(*file).fileName());
    // "--write" without a target is ignored.
    if (const auto target = valueAfter(arguments, QStringLiteral("--write"))) {
        write(QStringLiteral("mode: write(") + *target + QStringLiteral(")"));
        return writeTranslated(*file, *target);
    }
    if (withWhisperEngine) {
        return transcribeWithWhisperEngine(
            *file, model,
            locales.isEmpty() ? std::nullopt : WhisperTranscriber::whisperCode(locales.first()));
    }
    if (arguments.contains(QStringLiteral("--whisper"))) {
        const std::optional<QString> language =
            locales.isEmpty() ? std::nullopt : WhisperTranscriber::whisperCode(locales.first());
        return transcribeWithWhisper(*file, language,
                                     arguments.contains(QStringLiteral("--sweep")));
    }
    if (locales.isEmpty())
        locales = defaultLocales();
    if (environment_.backend.authorizationStatus() != SpeechAuthorization::authorized) {
        write(QStringLiteral("speech not authorized. Open Vesk normally and finish onboarding "
                             "first."));
        return 1;
    }
    QEventLoop loop;
    // Without this flag the call could hang: when no locale has a usable recogniser, done runs
    // before exec(), and quit() on a loop that has not started has no effect. writeTranslated()
    // guards its loop in the same way.
    bool finished = false;
    transcribeNext(*file, locales, contextual, [&] {
        finished = true;
        loop.quit();
    });
    if (!finished)
        loop.exec();
    return 0;
}

// Handles one locale per call and passes the rest on, so recognitions run one after another and
// the lines keep the order of the list. The list is a copy that shrinks by one each time; when it
// is empty, done ends the wait in runTranscribe().
void Diagnostics::transcribeNext(const QString& filePath, QStringList locales,
                                 const QStringList& contextual, std::function<void()> done) {
    if (locales.isEmpty()) {
        done();
        return;
    }
    const QString id = locales.takeFirst();
    const auto recognizer = environment_.backend.recognizer(id);
    if (!recognizer) {
        write(id + QStringLiteral("\tno recognizer"));
        transcribeNext(filePath, locales, contextual, done);
        return;
    }
    if (!recognizer->supportsOnDeviceRecognition()) {
        write(id + QStringLiteral("\tno on-device model installed"));
        transcribeNext(filePath, locales, contextual, done);
        return;
    }

    const SpeechRequest request =
        MultiLocaleRecognizer::request(filePath, contextual, /*addsPunctuation=*/false);

    auto started = std::make_shared<QElapsedTimer>();
    started->start();
    auto reported = std::make_shared<std::atomic<bool>>(false);
    // Reports arrive on the recogniser's thread; the line is written on the main thread.
    auto onReport = [this, id, filePath, locales, contextual, done, started,
                     reported](const SpeechTaskReport& report) {
        if (!report.error && !(report.result && report.result->isFinal))
            return; // a partial result: wait for the final one
        // exchange() gives back the earlier value, so only the first final result or error goes
        // on. A second one would write another line and start the remaining locales twice.
        if (reported->exchange(true))
            return;
        // Measured before the hand-over to the main thread, so time spent waiting in its event
        // queue is not counted.
        const double elapsed = static_cast<double>(started->nsecsElapsed()) / 1e9;
        // Queued, so it runs from the event loop that runTranscribe() starts, even if the
        // recogniser reports at once. The lambda takes a copy of the report, since the reference
        // may be gone by then.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [this, id, filePath, locales, contextual, done, elapsed, report] {
                if (report.error) {
                    write(id + QStringLiteral("\tERROR\t") + *report.error);
                } else {
                    const double confidence = MultiLocaleRecognizer::confidence(*report.result);
                    write(QString::asprintf("%s\tconf %.3f\t%.2fs\t", qUtf8Printable(id),
                                            confidence, elapsed) +
                          report.result->formattedString);
                }
                transcribeNext(filePath, locales, contextual, done);
            },
            Qt::QueuedConnection);
    };
    recognizer->recognize(request, onReport);
}

// The settings are only printed here; the transcriber is given just the file and the target. The
// status is 0 in every case, so failure shows in the FAILED line alone.
int Diagnostics::writeTranslated(const QString& filePath, const QString& target) {
    const SpeechSettings settings =
        environment_.settings ? environment_.settings() : SpeechSettings{};
    write(QStringLiteral("engine: ") + storedName(settings.engine));
    write(QStringLiteral("whisper model: ") + settings.whisperModel);
    if (!environment_.transcriber) {
        write(QStringLiteral("FAILED: write mode is not available here"));
        return 0;
    }
    QElapsedTimer started;
    started.start();
    QEventLoop loop;
    bool finished = false;
    // The callback refers to locals of this function; the loop below keeps them alive until it has
    // run.
    environment_.transcriber->runWrite(
        filePath, target, [&](const SpeechTranscriber::ResultOutcome& outcome) {
            if (const auto* failure = std::get_if<RecognitionFailure>(&outcome)) {
                write(QStringLiteral("FAILED: ") + failure->description());
            } else {
                const TranscriptResult& result = std::get<TranscriptResult>(outcome);
                write(QStringLiteral("heard  (") +
                      result.spokenLanguageHint.value_or(QStringLiteral("unknown")) +
                      QStringLiteral("): ") + result.rawModelText);
                write(QStringLiteral("wrote  (") + target + QStringLiteral("): ") +
                      result.insertedText);
                write(QStringLiteral("model: ") + result.modelName);
                write(QString::asprintf("took: %.2fs", started.nsecsElapsed() / 1e9));
            }
            finished = true;
            loop.quit();
        });
    if (!finished)
        loop.exec();
    return 0;
}

namespace {

// The decoding settings --whisper compares: what dictation ships with, then (with --sweep)
// without chunking and timestamps, and with the language forced.
std::vector<std::pair<QString, whisper::DecodingOptions>>
whisperConfigurations(const std::optional<QString>& language, int tokenContext, bool sweep) {
    // Holds one entry without --sweep and five with it. The language asked for affects only the
    // first; the variants force their own or leave it to detection.
    std::vector<std::pair<QString, whisper::DecodingOptions>> configurations;
    configurations.emplace_back(QStringLiteral("shipping defaults"),
                                SpeechTranscriber::transcribeOptions(language, tokenContext));
    if (!sweep)
        return configurations;
    const auto variant = [&](const char* name, std::optional<QString> forced, bool timestamps) {
        whisper::DecodingOptions options =
            SpeechTranscriber::transcribeOptions(forced, tokenContext);
        options.withoutTimestamps = !timestamps;
        options.chunkingStrategy = whisper::ChunkingStrategy::none;
        configurations.emplace_back(QString::fromLatin1(name), options);
    };
    variant("no chunking, no timestamps", std::nullopt, false);
    variant("no chunking, timestamps", std::nullopt, true);
    variant("forced es, timestamps", QStringLiteral("es"), true);
    variant("forced en, timestamps", QStringLiteral("en"), true);
    return configurations;
}

} // namespace

int Diagnostics::transcribeWithWhisperEngine(const QString& filePath,
                                             const std::optional<QString>& model,
                                             const std::optional<QString>& language) {
    const SpeechSettings settings =
        environment_.settings ? environment_.settings() : SpeechSettings{};
    const QString name = model.value_or(settings.whisperModel);
    if (!environment_.whisperForModel) {
        write(QStringLiteral("whisper/") + name +
              QStringLiteral("\tERROR\tthe Whisper engine is not available here"));
        return 1;
    }
    // Null means the name was not accepted, which counts as an argument error (2), unlike an
    // absent engine (1). The transcriber belongs to this function and lives until run() has
    // returned.
    const std::unique_ptr<WhisperTranscriber> whisper = environment_.whisperForModel(name);
    if (!whisper) {
        write(QStringLiteral("whisper/") + name + QStringLiteral("\tERROR\t\"") + name +
              QStringLiteral("\" is not a model name"));
        return 2;
    }
    return WhisperFileLine::run(*whisper, name, filePath, language,
                                [this](const QString& line) { write(line); });
}

int Diagnostics::transcribeWithWhisper(const QString& filePath,
                                       const std::optional<QString>& language, bool sweep) {
    const SpeechSettings settings =
        environment_.settings ? environment_.settings() : SpeechSettings{};
    write(QStringLiteral("whisper model: ") + settings.whisperModel);
    write(QStringLiteral("language: ") + language.value_or(QStringLiteral("auto-detect")));
    WhisperTranscriber* whisper = environment_.whisper;
    if (!whisper) {
        write(QStringLiteral("FAILED the Whisper engine is not available here"));
        return 1;
    }

    QEventLoop loop;
    // -1 means still running, 0 that every configuration has had its turn, 1 that the model could
    // not be prepared. The loop is entered only while it is negative.
    int status = -1;
    // Progress every 2 s while the model downloads; a failed preparation ends the run.
    int lastPercent = -1;
    QTimer progress;
    progress.setInterval(2000);
    QObject::connect(&progress, &QTimer::timeout, [&] {
        const WhisperTranscriber::State& state = whisper->state();
        if (state.kind == WhisperTranscriber::State::Kind::failed) {
            write(QStringLiteral("FAILED ") + state.description);
            status = 1;
            loop.quit();
        } else if (state.kind == WhisperTranscriber::State::Kind::downloading) {
            const int percent = static_cast<int>(state.fraction * 100);
            // lastPercent starts at -1 so that 0% is printed too. A fraction of 0.427 gives 42,
            // which is not printed again while the number stays 42.
            if (percent != lastPercent) {
                lastPercent = percent;
                write(QStringLiteral("downloading %1%").arg(percent));
            }
        }
    });
    progress.start();

    auto configurations = whisperConfigurations(language, whisper->maximumTokenContext(), sweep);
    std::size_t next = 0;
    // Starts one configuration and is called again from its completion, so they never overlap and
    // each is timed by itself. It refers to itself and to next by reference, which works because
    // both live in this function until the loop ends. A configuration that fails gets an ERROR
    // line and the next one still runs.
    std::function<void()> runNext = [&] {
        if (next == configurations.size()) {
            status = 0;
            loop.quit();
            return;
        }
        // Copies, not structured bindings: lambdas cannot capture those everywhere.
        const QString name = configurations[next].first;
        const whisper::DecodingOptions options = configurations[next].second;
        ++next;
        auto started = std::make_shared<QElapsedTimer>();
        started->start();
        whisper->transcribe(
            filePath, options, [&, name, started](const WhisperTranscriber::TextOutcome& outcome) {
                const double elapsed = started->nsecsElapsed() / 1e9;
                if (const auto* error = std::get_if<WhisperError>(&outcome))
                    write(name + QStringLiteral("\tERROR\t") + error->errorDescription());
                else
                    write(QString::asprintf("%-32s %.2fs  ", qUtf8Printable(name), elapsed) +
                          std::get<QString>(outcome));
                runNext();
            });
    };
    // Recognition starts once the model is ready and on disk.
    bool started = false;
    const auto startWhenReady = [&] {
        // stateChanged can come more than once. A second start would run another chain over the
        // same next and mix up the results.
        if (started || status >= 0)
            return;
        const WhisperTranscriber::State& state = whisper->state();
        if (state.kind == WhisperTranscriber::State::Kind::failed) {
            write(QStringLiteral("FAILED ") + state.description);
            status = 1;
            loop.quit();
        } else if (state.kind == WhisperTranscriber::State::Kind::ready &&
                   whisper->isModelOnDisk(settings.whisperModel)) {
            started = true;
            runNext();
        }
    };
    // Connected before prepare() so that a state change during that call is not missed.
    const QMetaObject::Connection watch =
        QObject::connect(whisper, &WhisperTranscriber::stateChanged, &loop, startWhenReady);
    whisper->prepare();
    // A model that is ready already may bring no further signal, so the state is also looked at
    // once directly. If that finds a failure, status is set and the loop is not entered.
    startWhenReady();
    if (status < 0)
        loop.exec();
    // The handler's captured locals end with this function while the transcriber lives on, so the
    // link is cut before they go.
    QObject::disconnect(watch);
    return status;
}

} // namespace vesk
