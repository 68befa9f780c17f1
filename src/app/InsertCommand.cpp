/*
 * Takes the text and an optional method from the command line, reads standard input when asked to,
 * and writes the text through the one named method or through the inserter's own sequence. The
 * result goes to standard output and problems to standard error. Before a successful return it
 * runs an event loop if the backend still has something to put back.
 */
#include "app/InsertCommand.h"

#include "app/AppContext.h"
#include "app/TextArguments.h"
#include "insert/TextInserter.h"
#include "linux/LinuxInsertionBackend.h"
#include "platform/QtScheduler.h"
#include "state/Prefs.h"
#include "state/QSettingsStore.h"

#include <QEventLoop>
#include <QTextStream>

#include <optional>

namespace vesk::InsertCommand {

namespace {

constexpr const char* kUsage = "usage: vesk --insert TEXT|- [--method accessibility|typing|paste]";

int usageError(const QString& message) {
    QTextStream(stderr) << "vesk --insert: " << message << "\n" << kUsage << "\n";
    return 2;
}

} // namespace

CommandLine::Mode mode() {
    CommandLine::Mode mode{"--insert", "TEXT|- [--method M]",
                           "write TEXT (\"-\": standard input) where the keyboard focus is; M is "
                           "accessibility, typing or paste (default: each in turn)",
                           run};
    mode.guiApplication = true;
    return mode;
}

int run(AppContext& context, const QStringList& arguments) {
    const auto parsed = TextArguments::parse(arguments, {QStringLiteral("--method")});
    if (const auto* error = std::get_if<QString>(&parsed))
        return usageError(*error);
    const TextArguments::Parsed& given = std::get<TextArguments::Parsed>(parsed);
    std::optional<InsertMethod> method;
    // Without --method, `method` stays empty, which later selects the whole sequence. A name that
    // fromWayName does not know is a usage error, not a reason to fall back to that sequence.
    if (const auto value = given.values.constFind(QStringLiteral("--method"));
        value != given.values.constEnd()) {
        method = InsertMethods::fromWayName(*value);
        if (!method)
            return usageError("unknown method \"" + *value + "\"");
    }
    // Standard input exactly as given: a final line break is typed as a Return.
    const std::optional<QString> text = TextArguments::resolve(*given.text);
    if (!text)
        return usageError("cannot read standard input");
    QTextStream out(stdout);
    QTextStream err(stderr);
    // An empty text ends with 1 before the backend is asked for, so the desktop is left as it was.
    if (text->isEmpty()) {
        err << "Nothing to insert: the text is empty.\n";
        return 1;
    }

    LinuxInsertionBackend& backend = context.insertionBackend();
    TextInserter& inserter = context.inserter();
    const bool allowClipboard = context.prefs().allowClipboardFallback();
    // A named method bypasses the clipboard preference: `--method paste` tries it even when the
    // setting is off. Only the sequence is given the setting.
    const InsertOutcome outcome =
        method ? inserter.insertVia(*method, *text) : inserter.insert(*text, allowClipboard);

    if (!outcome) {
        err << "Not inserted:\n";
        for (const QString& problem : outcome.problems)
            err << "  " << problem << "\n";
        // Explains why paste is absent from the problems above, which is the case only when the
        // sequence ran with the clipboard off.
        if (!method && !allowClipboard)
            err << "  paste: not tried (the clipboard fallback is off in the settings; "
                   "--method paste tries it)\n";
        return 1;
    }
    out << "Inserted via " << InsertMethods::wayName(*outcome.method) << ".\n";
    // Flushed before the wait below, so the result shows at once.
    out.flush();
    // The user's clipboard and keymap must be back before Vesk exits; they come back on their
    // own shortly.
    if (backend.restorePending()) {
        QEventLoop loop;
        QObject::connect(&backend, &LinuxInsertionBackend::restored, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return 0;
}

} // namespace vesk::InsertCommand
