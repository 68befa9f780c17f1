#include "app/InsertCommand.h"

#include "app/AppContext.h"
#include "insert/TextInserter.h"
#include "platform/QtScheduler.h"
#include "platform/linux/LinuxInsertionBackend.h"
#include "state/Prefs.h"
#include "state/QSettingsStore.h"

#include <QEventLoop>
#include <QFile>
#include <QTextStream>

#include <optional>

namespace vesk::InsertCommand {

namespace {

constexpr const char* kUsage = "usage: vesk --insert TEXT|- [--method accessibility|typing|paste]";

int usageError(const QString& message) {
    QTextStream(stderr) << "vesk --insert: " << message << "\n" << kUsage << "\n";
    return 2;
}

std::optional<InsertMethod> methodNamed(const QString& name) {
    if (name == u"accessibility")
        return InsertMethod::accessibility;
    if (name == u"typing")
        return InsertMethod::typed;
    if (name == u"paste")
        return InsertMethod::clipboard;
    return std::nullopt;
}

QString wayName(InsertMethod method) {
    switch (method) {
    case InsertMethod::accessibility:
        return QStringLiteral("accessibility");
    case InsertMethod::typed:
        return QStringLiteral("typing");
    case InsertMethod::clipboard:
        return QStringLiteral("paste");
    }
    return QString();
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
    std::optional<QString> text;
    std::optional<InsertMethod> method;
    bool optionsEnded = false;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (!optionsEnded && argument == u"--") {
            optionsEnded = true;
        } else if (!optionsEnded && argument == u"--method") {
            if (i + 1 >= arguments.size())
                return usageError("--method needs a value");
            method = methodNamed(arguments[++i]);
            if (!method)
                return usageError("unknown method \"" + arguments[i] + "\"");
        } else if (!optionsEnded && argument.startsWith(u"--")) {
            return usageError("unknown option " + argument);
        } else if (text) {
            return usageError("give the text as one argument (quote it)");
        } else {
            text = argument;
        }
    }
    if (!text)
        return usageError("no text given");
    if (*text == u"-") {
        QFile input;
        if (!input.open(stdin, QIODevice::ReadOnly))
            return usageError("cannot read standard input");
        // Exactly as given: a final line break is typed as a Return.
        text = QString::fromUtf8(input.readAll());
    }
    QTextStream out(stdout);
    QTextStream err(stderr);
    if (text->isEmpty()) {
        err << "Nothing to insert: the text is empty.\n";
        return 1;
    }

    LinuxInsertionBackend& backend = context.insertionBackend();
    TextInserter& inserter = context.inserter();
    const bool allowClipboard = context.prefs().allowClipboardFallback();
    const InsertOutcome outcome =
        method ? inserter.insertVia(*method, *text) : inserter.insert(*text, allowClipboard);

    if (!outcome) {
        err << "Not inserted:\n";
        for (const QString& problem : outcome.problems)
            err << "  " << problem << "\n";
        if (!method && !allowClipboard)
            err << "  paste: not tried (the clipboard fallback is off in the settings; "
                   "--method paste tries it)\n";
        return 1;
    }
    out << "Inserted via " << wayName(*outcome.method) << ".\n";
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
