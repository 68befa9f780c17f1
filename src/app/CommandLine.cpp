#include "app/CommandLine.h"

#include "app/CleanCommand.h"
#include "app/DevicesCommand.h"
#include "app/RecordCommand.h"
#include "app/SpeechCommands.h"

#include <QCoreApplication>
#include <QTextStream>

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

namespace CommandLine {

namespace {

int printHelp(const QStringList&) {
    // The summaries start in one column, just past the longest option and its synopsis.
    std::vector<std::pair<QString, QString>> rows{{QString(), "start the dictation app"}};
    qsizetype width = 0;
    for (const Mode& mode : modes()) {
        const QString left =
            mode.option + (mode.synopsis.isEmpty() ? QString() : " " + mode.synopsis);
        width = std::max(width, left.size());
        rows.emplace_back(left, mode.summary);
    }
    QTextStream out(stdout);
    out << "Vesk: hold a key, speak, let go; the text appears at the caret.\n\n";
    for (std::size_t i = 0; i < rows.size(); ++i) {
        out << (i == 0 ? "Usage: vesk " : "       vesk ") << rows[i].first.leftJustified(width)
            << "  " << rows[i].second << "\n";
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
