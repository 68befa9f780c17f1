/*
 * Finds the mode that the first argument names and runs it. parse() works on the raw argv, before
 * a Qt application object exists, and looks the option up in the table that modes() builds. Its
 * Request, which points into that table, later goes to run(), which needs the QCoreApplication.
 * printHelp() reads the same table, so an entry added there is both recognised and listed by
 * --help.
 */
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

// The help fits a terminal of this many columns.
constexpr qsizetype kHelpWidth = 80;
constexpr int kModeIndent = 2;
// Taken off kHelpWidth when summaries are wrapped, which leaves them 80 - 6 = 74 characters a
// line.
constexpr int kSummaryIndent = 6;

// `text` in lines of at most `width` characters, broken between words (a longer word stands on
// a line of its own).
QStringList wrapped(const QString& text, qsizetype width) {
    QStringList lines;
    QString line;
    for (const QString& word : text.split(u' ', Qt::SkipEmptyParts)) {
        // The 1 is the space before the word. With width 10, "aaaa" and "bbbbb" share a line (4 +
        // 1 + 5 = 10), while a six-letter second word starts a new one. The isEmpty() test keeps
        // an overlong first word from putting out an empty line before it.
        if (!line.isEmpty() && line.size() + 1 + word.size() > width) {
            lines << line;
            line.clear();
        }
        line += (line.isEmpty() ? QString() : QStringLiteral(" ")) + word;
    }
    // The last line is still held here; a text without words gives an empty list.
    if (!line.isEmpty())
        lines << line;
    return lines;
}

int printHelp(AppContext&, const QStringList&) {
    // Each way to start vesk on a line of its own, its summary on indented lines under it: an
    // 80-column terminal shows every line whole.
    std::vector<std::pair<QString, QString>> rows{
        {QString(),
         "start the dictation app (vesk --verbose: its log shows the dictated text too)"}};
    for (const Mode& mode : modes())
        rows.emplace_back(mode.option + (mode.synopsis.isEmpty() ? QString() : " " + mode.synopsis),
                          mode.summary);
    QTextStream out(stdout);
    out << "Vesk: hold a key, speak, let go; the text appears at the caret.\n\nUsage:\n";
    const QString modeIndent(kModeIndent, u' ');
    const QString summaryIndent(kSummaryIndent, u' ');
    for (const auto& [mode, summary] : rows) {
        // This line is not wrapped: after the indent, "vesk" and a space, option and synopsis
        // together have 80 - 7 = 73 characters.
        out << modeIndent << "vesk" << (mode.isEmpty() ? QString() : " " + mode) << "\n";
        for (const QString& line : wrapped(summary, kHelpWidth - kSummaryIndent))
            out << summaryIndent << line << "\n";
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
    // Built once, at the first call, and constant from then on: Request::mode keeps a pointer to
    // an element, which a rebuilt or growing vector would leave dangling.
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
        // The returned vector lives until the loop ends, so its modes can be moved out.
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
    // Handled ahead of the table because it starts the app: kind stays app and the display
    // variables are kept.
    if (request.option == QLatin1String("--verbose")) {
        request.verbose = true;
        return request;
    }
    for (const Mode& mode : modes()) {
        if (mode.option == request.option || (request.option == "-h" && mode.option == "--help"))
            request.mode = &mode;
    }
    // A first argument that is neither a mode nor starts with "-" leaves kind at app and returns
    // before the display variables are touched. An unknown option goes on and loses them, as it
    // only prints an error.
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

// Meant for the kinds mode and unknown: a request for the app has no mode either and would be
// reported as an unknown option.
int run(const Request& request, AppContext& context) {
    if (!request.mode) {
        QTextStream(stderr) << "vesk: unknown option " << request.option << " (see vesk --help)\n";
        return 2;
    }
    QStringList arguments = QCoreApplication::arguments();
    // Drops the program name, so the option itself comes first in what the mode receives.
    arguments.removeFirst();
    return request.mode->run(context, arguments);
}

} // namespace vesk::CommandLine
