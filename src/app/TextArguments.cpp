/*
 * Splits the arguments of a one-text mode into the text and its option values, then fetches the
 * text itself. Parsing reads no input, so a caller can reject bad usage before resolve() waits on
 * standard input.
 */
#include "app/TextArguments.h"

#include <QFile>

namespace vesk::TextArguments {

std::variant<Parsed, QString> parse(const QStringList& arguments, const QStringList& valueOptions) {
    Parsed parsed;
    bool optionsEnded = false;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (!optionsEnded && argument == u"--") {
            optionsEnded = true;
        } else if (!optionsEnded && valueOptions.contains(argument)) {
            if (i + 1 >= arguments.size())
                return argument + QStringLiteral(" needs a value");
            // Takes the next argument whatever it looks like and steps past it: in "--translate
            // hola --to en", "en" becomes the value of "--to" and not a second text.
            parsed.values.insert(argument, arguments[++i]);
        } else if (!optionsEnded && argument.startsWith(u"--")) {
            return QStringLiteral("unknown option ") + argument;
        } else if (parsed.text) {
            return QStringLiteral("give the text as one argument (quote it)");
        } else {
            parsed.text = argument;
        }
    }
    if (!parsed.text)
        return QStringLiteral("no text given");
    return parsed;
}

std::optional<QString> resolve(const QString& text) {
    if (text != u"-")
        return text;
    QFile input;
    if (!input.open(stdin, QIODevice::ReadOnly))
        return std::nullopt;
    return QString::fromUtf8(input.readAll());
}

} // namespace vesk::TextArguments
