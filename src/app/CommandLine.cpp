#include "app/CommandLine.h"

#include "app/BindCommand.h"
#include "app/CleanCommand.h"
#include "app/ControlCommand.h"
#include "app/DevicesCommand.h"
#include "app/DownloadModelCommand.h"
#include "app/InsertCommand.h"
#include "app/ModelsCommand.h"
#include "app/RecordCommand.h"
#include "app/SpeechCommands.h"
#include "app/TranslateCommand.h"
#include "app/UpdateCommand.h"

#include <QCoreApplication>
#include <QTextStream>

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

namespace vesk::CommandLine {

namespace {

int printHelp(AppContext&, const QStringList&) {
    // The summaries start in one column, just past the longest option and its synopsis.
    std::vector<std::pair<QString, QString>> rows{
        {QString(),
         "start the dictation app (vesk --verbose: its log shows the dictated text too)"}};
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

int printVersion(AppContext&, const QStringList&) {
    QTextStream(stdout) << "Vesk " << VESK_VERSION << "\n";
    return 0;
}

} // namespace

// Each feature adds its own line here; the mode's code lives beside the feature.
const std::vector<Mode>& modes() {
    static const std::vector<Mode> all = [] {
        std::vector<Mode> list = {
            {"--help", "", "show this help", printHelp},
            {"--version", "", "print Vesk's version", printVersion},
            {"--devices", "", "list the input devices (the default marked)", DevicesCommand::run},
            {"--record", RecordCommand::kSynopsis, RecordCommand::kSummary, RecordCommand::run},
            SpeechCommands::permissionsMode(),
            SpeechCommands::localesMode(),
            SpeechCommands::transcribeMode(),
            {"--clean", "TEXT|- [--language L]",
             "print TEXT (\"-\": standard input) as Vesk would insert it; L is both (default), "
             "english, spanish or other",
             CleanCommand::run},
            {"--translate", TranslateCommand::kSynopsis, TranslateCommand::kSummary,
             TranslateCommand::run},
            {"--models", "", "list the Whisper models: offered, default, installed with sizes",
             ModelsCommand::run},
            {"--download-model", "NAME",
             "download a Whisper model from the hub (HF_ENDPOINT: a mirror) and install it",
             DownloadModelCommand::run},
            InsertCommand::mode(),
            InsertCommand::keepClipboardMode(),
        };
        for (Mode& control : ControlCommand::modes())
            list.push_back(std::move(control));
        list.push_back(BindCommand::mode());
        list.push_back(UpdateCommand::checkMode());
        list.push_back(UpdateCommand::updateMode());
        return list;
    }();
    return all;
}

Request parse(int argc, char** argv) {
    Request request;
    if (argc < 2)
        return request;
    request.option = QString::fromLocal8Bit(argv[1]);
    if (request.option == QLatin1String("--verbose")) {
        request.verbose = true;
        return request;
    }
    for (const Mode& mode : modes()) {
        if (mode.option == request.option || (request.option == "-h" && mode.option == "--help"))
            request.mode = &mode;
    }
    if (request.mode)
        request.kind = Request::Kind::mode;
    else if (request.option.startsWith("-"))
        request.kind = Request::Kind::unknown;
    else
        return request;

    // Command-line modes never open a window, even when started from a desktop session.
    if (!request.mode || !(request.mode->queriesDisplay || request.mode->guiApplication)) {
        ::unsetenv("DISPLAY");
        ::unsetenv("WAYLAND_DISPLAY");
    }
    return request;
}

int run(const Request& request, AppContext& context) {
    if (!request.mode) {
        QTextStream(stderr) << "vesk: unknown option " << request.option << " (see vesk --help)\n";
        return 2;
    }
    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();
    return request.mode->run(context, arguments);
}

} // namespace vesk::CommandLine
