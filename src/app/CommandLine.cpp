#include "app/CommandLine.h"

#include "app/CleanCommand.h"
#include "app/DevicesCommand.h"
#include "app/InsertCommand.h"
#include "app/RecordCommand.h"
#include "app/SpeechCommands.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QTextStream>

#include <cstdlib>
#include <memory>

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
        InsertCommand::mode(),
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
    const bool keepsDisplay = chosen && (chosen->queriesDisplay || chosen->guiApplication);
    if (!keepsDisplay) {
        ::unsetenv("DISPLAY");
        ::unsetenv("WAYLAND_DISPLAY");
    }
    std::unique_ptr<QCoreApplication> app;
    if (chosen && chosen->guiApplication && qEnvironmentVariableIsSet("DISPLAY")) {
        // The modes that need the clipboard work with X11 windows (XTest, AT-SPI): the clipboard
        // must be the X one, also under XWayland.
        qputenv("QT_QPA_PLATFORM", "xcb");
        app = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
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
