/*
 * Runs the command-line diagnostics: permissions, locales, and the transcription of one audio file
 * by several locales in turn. Results go through write(), which prints a line and, when a report
 * path was given, saves the lines so far to that file. Each run function returns the process exit
 * code: 0 when it ran, 1 when speech is not authorized, 2 when the arguments cannot be used.
 * Transcription is a chain: transcribeNext() handles one locale and calls itself for the rest,
 * while runTranscribe() keeps an event loop turning until the chain calls done.
 */
#include "stt/Diagnostics.h"

#include "stt/MultiLocaleRecognizer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QPointer>
#include <QSaveFile>

#include <algorithm>

namespace vesk {

namespace {
// Labels are left-aligned in 15 characters.
QString labelled(const QString& label, const QString& value) {
    // Padding does not cut a longer label. The longest one here, "accessibility:", has 14
    // characters and so keeps one space before its value; "app:" gets 11.
    return label.leftJustified(15) + value;
}
} // namespace

const QStringList& Diagnostics::defaultLocales() {
    static const QStringList locales = {"en-US", "es-CO", "es-MX", "es-ES"};
    return locales;
}

// The stream is held by reference and must outlive this object.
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
    // Reached only by a value outside the enumeration, since the switch covers its named cases
    // without a default.
    return QStringLiteral("unknown");
}

void Diagnostics::write(const QString& line) {
    lines_ << line;
    // Qt::endl also flushes, so a line shows up before the next, possibly slow, recognition
    // begins.
    out_ << line << Qt::endl;
    if (!report_)
        return;
    // The whole report, atomically: a reader never sees half a file. Failures are ignored.
    QSaveFile file(*report_);
    if (file.open(QIODevice::WriteOnly)) {
        // The file is rebuilt from the first line at each call, so a run that is cut short leaves
        // a report up to its last written line.
        file.write((lines_.join('\n') + '\n').toUtf8());
        file.commit();
    }
}

std::optional<QString> Diagnostics::valueAfter(const QStringList& arguments,
                                               const QString& option) {
    // The first occurrence counts. An option that ends the list has no value: "--locales" alone
    // gives nothing, "--locales r.txt" gives "r.txt".
    const qsizetype at = arguments.indexOf(option);
    if (at < 0 || at + 1 >= arguments.size())
        return std::nullopt;
    return arguments[at + 1];
}

int Diagnostics::runPermissions(const QStringList& arguments) {
    report_ = valueAfter(arguments, QStringLiteral("--permissions"));
    // A probe that was not supplied counts as denied, and a yes-or-no probe can yield only these
    // two of the four states.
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

int Diagnostics::runTranscribe(const QStringList& arguments) {
    const auto file = valueAfter(arguments, QStringLiteral("--transcribe"));
    if (!file) {
        // Sent straight to the stream: refusals of the arguments come before the report path is
        // set and do not enter the report.
        out_ << "vesk: --transcribe needs an audio file: vesk --transcribe FILE [LOCALE ...]"
             << Qt::endl;
        return 2;
    }
    // The Whisper engine and the write mode answer here once they are built in; "--write"
    // without a target is ignored.
    if (arguments.contains(QStringLiteral("--whisper")) ||
        valueAfter(arguments, QStringLiteral("--write"))) {
        out_ << "vesk: --whisper and --write are not available in this build yet" << Qt::endl;
        return 2;
    }
    if (const auto out = valueAfter(arguments, QStringLiteral("--out")))
        report_ = out;

    // Positional values: every argument after the file that is neither an option nor the
    // report path. With the system recogniser they are the locales to try, in order.
    QStringList locales;
    // Index of the file itself, so the scan starts one past it. With "--transcribe a.wav es-MX
    // --out r.txt en-US" fileAt is 1 and outAt is 3; indexes 3 and 4 are skipped, leaving es-MX
    // and en-US.
    const qsizetype fileAt = arguments.indexOf(QStringLiteral("--transcribe")) + 1;
    const qsizetype outAt = arguments.indexOf(QStringLiteral("--out"));
    for (qsizetype i = fileAt + 1; i < arguments.size(); ++i) {
        if (arguments[i].startsWith(QLatin1String("--")) || (outAt >= 0 && i == outAt + 1))
            continue;
        locales << arguments[i];
    }
    if (locales.isEmpty())
        locales = defaultLocales();

    QStringList contextual;
    if (arguments.contains(QStringLiteral("--context")) && environment_.dictionaryEntries) {
        for (const DictionaryEntry& entry : environment_.dictionaryEntries())
            contextual << entry.spoken;
    }
    // "--network" would allow recognition off the device; here recognition never leaves it,
    // so the option is accepted and changes nothing.

    write(QStringLiteral("file: ") + QFileInfo(*file).fileName());
    // Checked after the file line, so a report of an unauthorized run still names the file it was
    // for.
    if (environment_.backend.authorizationStatus() != SpeechAuthorization::authorized) {
        write(QStringLiteral("speech not authorized. Open Vesk normally and finish onboarding "
                             "first."));
        return 1;
    }
    // The callback below refers to these two locals, so this function must not return before the
    // chain has called done.
    QEventLoop loop;
    bool finished = false;
    transcribeNext(*file, locales, contextual, [&] {
        finished = true;
        loop.quit();
    });
    // When no locale has a usable recogniser, done runs before the loop starts. A quit() at that
    // point has no effect, and exec() would then wait forever.
    if (!finished)
        loop.exec();
    // Locales that failed show up as lines in the output, not in the exit code.
    return 0;
}

// Takes the first locale off its own copy of the list and hands on the rest. The next recognition
// starts only once this one's line is written, so lines keep the order of the locales and the
// timings do not overlap.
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

    // Shared, so that all copies of the callback see the same timer and flag, and both live as
    // long as a copy does.
    auto started = std::make_shared<QElapsedTimer>();
    started->start();
    auto reported = std::make_shared<std::atomic<bool>>(false);
    // Reports arrive on the recogniser's thread; the line is written on the main thread.
    auto onReport = [this, id, filePath, locales, contextual, done, started,
                     reported](const SpeechTaskReport& report) {
        if (!report.error && !(report.result && report.result->isFinal))
            return; // a partial result: wait for the final one
        // The first error or final result wins. A second one would write another line for this
        // locale and start the remaining locales twice.
        if (reported->exchange(true))
            return;
        // Taken before the hop to the main thread, so time spent waiting in its queue is not
        // counted. 1,500,000,000 ns become 1.5 s.
        const double elapsed = static_cast<double>(started->nsecsElapsed()) / 1e9;
        // The application object is the context, so the call is delivered by the loop in
        // runTranscribe(), even for a report made from inside recognize().
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [this, id, filePath, locales, contextual, done, elapsed, report] {
                if (report.error) {
                    write(id + QStringLiteral("\tERROR\t") + *report.error);
                } else {
                    // The result is present here: without an error, only a final result gets past
                    // the first test of the callback.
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

} // namespace vesk
