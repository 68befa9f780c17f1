/*
 * Runs `vesk --insert` from its arguments to the exit code, and the clipboard keeper mode that can
 * outlive it. run parses the options, resolves the text and passes it to the inserter, then stays
 * alive until the clipboard and keymap are restored. If this process then serves the user's
 * clipboard itself, leaveClipboardToKeeper hands the contents to a keeper.
 */
#include "app/InsertCommand.h"

#include "app/AppContext.h"
#include "app/TextArguments.h"
#include "insert/TextInserter.h"
#include "linux/ClipboardKeeper.h"
#include "linux/LinuxInsertionBackend.h"
#include "linux/QtPasteClipboard.h"
#include "linux/WaylandClipboard.h"
#include "linux/WaylandSeat.h"
#include "platform/QtScheduler.h"
#include "state/Prefs.h"
#include "state/QSettingsStore.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTextStream>
#include <QTimer>

#include <optional>

namespace vesk::InsertCommand {

namespace {

constexpr const char* kUsage = "usage: vesk --insert TEXT|- [--method accessibility|typing|paste]";

// The user's clipboard, put back by this process, goes to a keeper before the process ends:
// with it the copy would go. Returns once the keeper serves it (or after a few seconds).
void leaveClipboardToKeeper(LinuxInsertionBackend& backend) {
    // Null means this process does not serve the user's clipboard, so nothing is lost when it
    // exits.
    const std::unique_ptr<QMimeData> userCopy = backend.userClipboardServedHere();
    if (!userCopy)
        return;
    const QString problem =
        ClipboardKeeper::handOver(*userCopy, QCoreApplication::applicationFilePath());
    // A failed handover is only reported: the text is already inserted, so the exit code stays 0.
    if (!problem.isEmpty()) {
        QTextStream(stderr) << "Your clipboard goes with this command: " << problem << "\n";
        return;
    }
    // Serving meanwhile: a reader may ask this process until the keeper has taken over.
    const QDeadlineTimer deadline(5000);
    // The same query doubles as the progress check: it turns null once this process no longer
    // serves the copy. The event loop runs in slices of 20 ms, because a plain sleep would leave
    // readers, and the keeper's takeover, unanswered.
    while (backend.userClipboardServedHere() && !deadline.hasExpired()) {
        QEventLoop loop;
        QTimer::singleShot(20, &loop, &QEventLoop::quit);
        loop.exec();
    }
}

int keepClipboard(AppContext&, const QStringList& arguments) {
    // The option itself counts as an argument, so size 2 means exactly one FILE.
    if (arguments.size() != 2)
        return 2;
    // Data control lets a Wayland client set the clipboard without holding the keyboard focus.
    // Where the seat lacks it, or the session is not Wayland, Qt's clipboard is used below.
    if (WaylandSeat::sessionHasWayland()) {
        WaylandSeat seat;
        if (seat.connected() && seat.dataControl()) {
            WaylandClipboard clipboard(seat);
            return ClipboardKeeper::keep(arguments.at(1), clipboard);
        }
    }
    QtPasteClipboard clipboard;
    return ClipboardKeeper::keep(arguments.at(1), clipboard);
}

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
    // Qt's clipboard works only under a QGuiApplication.
    mode.guiApplication = true;
    return mode;
}

int run(AppContext& context, const QStringList& arguments) {
    const auto parsed = TextArguments::parse(arguments, {QStringLiteral("--method")});
    if (const auto* error = std::get_if<QString>(&parsed))
        return usageError(*error);
    const TextArguments::Parsed& given = std::get<TextArguments::Parsed>(parsed);
    // Stays empty without --method, which below means trying the ways in turn; an unknown name is
    // a usage error, not a fallback to that.
    std::optional<InsertMethod> method;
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
    if (text->isEmpty()) {
        err << "Nothing to insert: the text is empty.\n";
        return 1;
    }

    LinuxInsertionBackend& backend = context.insertionBackend();
    TextInserter& inserter = context.inserter();
    const bool allowClipboard = context.prefs().allowClipboardFallback();
    // A named method bypasses the clipboard preference: `--method paste` is tried even when the
    // fallback is off in the settings.
    const InsertOutcome outcome =
        method ? inserter.insertVia(*method, *text) : inserter.insert(*text, allowClipboard);

    if (!outcome) {
        err << "Not inserted:\n";
        for (const QString& problem : outcome.problems)
            err << "  " << problem << "\n";
        // Without this hint, a user whose fallback is off would see no reason why paste is absent
        // from the list of problems.
        if (!method && !allowClipboard)
            err << "  paste: not tried (the clipboard fallback is off in the settings; "
                   "--method paste tries it)\n";
        return 1;
    }
    out << "Inserted via " << InsertMethods::wayName(*outcome.method) << ".\n";
    // Flushed now because the waits below can take seconds, and a script reading the output should
    // see the result first.
    out.flush();
    // The user's clipboard and keymap must be back before Vesk exits; they come back on their
    // own shortly.
    if (backend.restorePending()) {
        // Entered only while a restore is pending: after it, `restored` may not come again and the
        // loop would have nothing to end it.
        QEventLoop loop;
        QObject::connect(&backend, &LinuxInsertionBackend::restored, &loop, &QEventLoop::quit);
        loop.exec();
    }
    // Must follow the wait above: before the restore, the user's own copy is not yet back on the
    // clipboard to hand over.
    leaveClipboardToKeeper(backend);
    return 0;
}

CommandLine::Mode keepClipboardMode() {
    CommandLine::Mode mode{QString::fromLatin1(ClipboardKeeper::kOption), "FILE",
                           "(used by --insert) keep serving the clipboard saved in FILE until "
                           "something else is copied",
                           keepClipboard};
    mode.guiApplication = true;
    return mode;
}

} // namespace vesk::InsertCommand
