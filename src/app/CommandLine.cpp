#include "app/CommandLine.h"

#include "app/CleanCommand.h"
#include "app/DevicesCommand.h"
#include "app/DownloadModelCommand.h"
#include "app/ModelsCommand.h"
#include "app/RecordCommand.h"
#include "app/SpeechCommands.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdlib>

namespace CommandLine {

namespace {

int printHelp(const QStringList&) {
    QTextStream out(stdout);
    out << "Vesk: hold a key, speak, let go; the text appears at the caret.\n\n"
        << "Usage: vesk                 start the dictation app\n";
    for (const Mode& mode : modes()) {
        const QString left =
            mode.option + (mode.synopsis.isEmpty() ? QString() : " " + mode.synopsis);
        out << "       vesk " << left.leftJustified(16) << " " << mode.summary << "\n";
    }
    return 0;
}

} // namespace

// Each feature adds its own line here; the mode's code lives beside the feature.
const std::vector<Mode>& modes() {
    static const std::vector<Mode> all = {
        {"--help", "", "show this help", printHelp},
        {"--devices", "", "list the input devices (the default marked)", DevicesCommand::run},
        {"--record", RecordCommand::kSynopsis, RecordCommand::kSummary, RecordCommand::run},
        SpeechCommands::permissionsMode(),
        SpeechCommands::localesMode(),
        SpeechCommands::transcribeMode(),
        {"--clean", "TEXT|- [--language L]",
         "print TEXT (\"-\": standard input) as Vesk would insert it; L is both (default), "
         "english, spanish or other",
         CleanCommand::run},
        {"--models", "", "list the Whisper models: offered, default, installed with sizes",
         vesk::ModelsCommand::run},
        {"--download-model", "NAME",
         "download a Whisper model from the hub (HF_ENDPOINT: a mirror) and install it",
         vesk::DownloadModelCommand::run},
    };
    return all;
}

std::optional<int> runIfRequested(int argc, char** argv) {
    if (argc < 2)
        return std::nullopt;
    const QString first = QString::fromLocal8Bit(argv[1]);
    const Mode* chosen = nullptr;
    for (const Mode& mode : modes()) {
        if (mode.option == first || (first == "-h" && mode.option == "--help"))
            chosen = &mode;
    }
    if (!chosen && !first.startsWith("-"))
        return std::nullopt;

    // Command-line modes never open a window, even when started from a desktop session.
    if (!chosen || !chosen->queriesDisplay) {
        ::unsetenv("DISPLAY");
        ::unsetenv("WAYLAND_DISPLAY");
    }
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName("Vesk");
    QCoreApplication::setApplicationName("Vesk");
    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();

    if (!chosen) {
        QTextStream(stderr) << "vesk: unknown option " << first << " (see vesk --help)\n";
        return 2;
    }
    return chosen->run(arguments);
}

} // namespace CommandLine
