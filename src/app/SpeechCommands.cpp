#include "app/SpeechCommands.h"

#include "dictionary/WordDictionary.h"
#include "platform/linux/ApertiumBackend.h"
#include "platform/linux/LinuxPermissionsProbe.h"
#include "platform/linux/PocketSphinxBackend.h"
#include "platform/linux/PulseAudioInput.h"
#include "state/Prefs.h"
#include "state/QSettingsStore.h"
#include "stt/Diagnostics.h"
#include "stt/LocalTranslator.h"
#include "stt/TranslationTargetsReport.h"

#include <QCoreApplication>
#include <QTextStream>

#include <algorithm>

using namespace vesk;

namespace SpeechCommands {

namespace {

// The microphone is granted when the audio server answers with a default input that is a real
// microphone (monitors of outputs are never listed). Nothing is recorded.
bool audioInputAvailable() {
    PulseAudioInput input;
    const AudioSourceList list = input.sources();
    return list.error.isEmpty() &&
           std::any_of(list.sources.begin(), list.sources.end(),
                       [](const AudioSource& source) { return source.isDefault; });
}

// What the installed translation pairs offer from each language of the user's write pair.
QStringList translationTargets() {
    QSettingsStore store;
    const TranslatePair pair = Prefs(store).translatePair();
    ApertiumBackend backend;
    return TranslationTargetsReport::lines(LocalTranslator(backend), {pair.a, pair.b});
}

int runDiagnostics(int (Diagnostics::*mode)(const QStringList&), const QStringList& arguments) {
    // Kept for the whole process: its models' workers must not outlive it.
    static PocketSphinxBackend* backend = new PocketSphinxBackend();
    QTextStream out(stdout);
    Diagnostics diagnostics(Diagnostics::Environment{
                                *backend,
                                audioInputAvailable,
                                [] { return LinuxPermissionsProbe().read().accessibility; },
                                [] { return WordDictionary::shared().entries(); },
                                QCoreApplication::applicationName(),
                                QCoreApplication::applicationFilePath(),
                                translationTargets,
                            },
                            out);
    return (diagnostics.*mode)(arguments);
}

} // namespace

CommandLine::Mode permissionsMode() {
    return {"--permissions", "[REPORT]", "report the microphone, speech and accessibility grants",
            [](const QStringList& arguments) {
                return runDiagnostics(&Diagnostics::runPermissions, arguments);
            },
            /*queriesDisplay=*/true};
}

CommandLine::Mode localesMode() {
    return {"--locales", "[REPORT]", "list the speech recogniser's languages",
            [](const QStringList& arguments) {
                return runDiagnostics(&Diagnostics::runLocales, arguments);
            }};
}

CommandLine::Mode transcribeMode() {
    return {"--transcribe", "FILE [LOCALE ...] [--out REPORT] [--context]",
            "recognise an audio file in each language (default: en-US es-CO es-MX es-ES)",
            [](const QStringList& arguments) {
                return runDiagnostics(&Diagnostics::runTranscribe, arguments);
            }};
}

} // namespace SpeechCommands
