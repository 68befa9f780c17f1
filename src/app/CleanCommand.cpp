#include "app/CleanCommand.h"

#include "app/AppContext.h"
#include "cleanup/TextCleaner.h"
#include "dictionary/WordDictionary.h"
#include "state/Prefs.h"

#include <QFile>
#include <QTextStream>

#include <optional>

namespace vesk::CleanCommand {

namespace {

std::optional<CleanLanguage> languageNamed(const QString& name) {
    if (name == u"both")
        return CleanLanguage::both;
    if (name == u"english")
        return CleanLanguage::english;
    if (name == u"spanish")
        return CleanLanguage::spanish;
    if (name == u"other")
        return CleanLanguage::other;
    return std::nullopt;
}

int usageError(const QString& message) {
    QTextStream(stderr) << "vesk --clean: " << message << "\n"
                        << "usage: vesk --clean TEXT|- [--language both|english|spanish|other]\n";
    return 2;
}

} // namespace

int run(AppContext& context, const QStringList& arguments) {
    std::optional<QString> text;
    CleanLanguage language = CleanLanguage::both;
    bool optionsEnded = false;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (!optionsEnded && argument == u"--") {
            optionsEnded = true;
        } else if (!optionsEnded && argument == u"--language") {
            if (i + 1 >= arguments.size())
                return usageError("--language needs a value");
            const auto named = languageNamed(arguments[++i]);
            if (!named)
                return usageError("unknown language \"" + arguments[i] + "\"");
            language = *named;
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
        text = QString::fromUtf8(input.readAll());
    }

    CleanOptions options;
    options.removeFillers = context.prefs().removeFillers();
    const QString cleaned =
        TextCleaner::clean(*text, context.dictionary().entries(), options, language);
    QTextStream(stdout) << cleaned << "\n";
    return 0;
}

} // namespace vesk::CleanCommand
