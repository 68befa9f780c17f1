/*
 * Defines the `--permissions`, `--locales` and `--transcribe` modes, which share one path: each
 * mode's handler passes a Diagnostics member function to runDiagnostics. That function builds a
 * Diagnostics object from the application context, runs the chosen member on the arguments and
 * returns its result as the exit code.
 */
#include "app/SpeechCommands.h"

#include "app/AppContext.h"
#include "app/Diagnostics.h"
#include "dictionary/WordDictionary.h"
#include "platform/PermissionsProbe.h"
#include "state/Prefs.h"
#include "stt/LocalTranslator.h"
#include "stt/TranslationTargetsReport.h"

#include <QCoreApplication>
#include <QTextStream>

namespace vesk::SpeechCommands {

namespace {

// What the installed translation pairs offer from each language of the user's write pair.
QStringList translationTargets(AppContext& context) {
    const TranslatePair pair = context.prefs().translatePair();
    return TranslationTargetsReport::lines(context.translator(), {pair.a, pair.b});
}

// `mode` is a pointer to a member function, so the modes differ only in the member they name while
// the environment is assembled in one place.
int runDiagnostics(AppContext& context, int (Diagnostics::*mode)(const QStringList&),
                   const QStringList& arguments) {
    QTextStream out(stdout);
    PermissionsProbe& permissions = context.permissionsProbe();
    WordDictionary& dictionary = context.dictionary();
    // The probes are passed as lambdas, so permissions, dictionary, translation targets and
    // settings are read when a report asks for them, not here. They capture references, which is
    // sound because `diagnostics` is a local that ends before the context does. `out` is declared
    // earlier so that it outlives the object writing to it.
    Diagnostics diagnostics(
        Diagnostics::Environment{
            context.speechBackend(),
            [&permissions] { return permissions.read().microphone; },
            [&permissions] { return permissions.read().accessibility; },
            [&dictionary] { return dictionary.entries(); },
            QCoreApplication::applicationName(),
            QCoreApplication::applicationFilePath(),
            [&context] { return translationTargets(context); },
            &context.transcriber(),
            &context.whisper(),
            [&context] { return context.prefs().speechSettings(); },
            [&context](const QString& model) { return context.whisperForModel(model); },
        },
        out);
    return (diagnostics.*mode)(arguments);
}

} // namespace

CommandLine::Mode permissionsMode() {
    // The handler captures nothing: the context arrives as an argument when the mode runs, so the
    // mode can be described before a context exists. Of the modes here, this one alone sets
    // queriesDisplay.
    return {"--permissions", "[REPORT]", "report the microphone, speech and accessibility grants",
            [](AppContext& context, const QStringList& arguments) {
                return runDiagnostics(context, &Diagnostics::runPermissions, arguments);
            },
            /*queriesDisplay=*/true};
}

CommandLine::Mode localesMode() {
    return {"--locales", "[REPORT]", "list the speech recogniser's languages",
            [](AppContext& context, const QStringList& arguments) {
                return runDiagnostics(context, &Diagnostics::runLocales, arguments);
            }};
}

CommandLine::Mode transcribeMode() {
    return {"--transcribe",
            "FILE [LOCALE ...] [--out REPORT] [--context] [--engine NAME]",
            "recognise an audio file in each language (default: en-US es-CO es-MX es-ES), or, "
            "with --engine whisper, with an installed Whisper model (--model NAME picks one; "
            "LOCALE: the language to force)",
            [](AppContext& context, const QStringList& arguments) {
                return runDiagnostics(context, &Diagnostics::runTranscribe, arguments);
            }};
}

} // namespace vesk::SpeechCommands
