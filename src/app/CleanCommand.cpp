/*
 * Runs one text, given as an argument or read from standard input, through TextCleaner with the
 * user's dictionary entries and filler setting, and prints the result. run() checks the arguments,
 * the language and the input in that order, and a problem with one of them leaves through
 * usageError() before the cleaner is called. Only the cleaned text goes to standard output, so it
 * can be piped.
 */
#include "app/CleanCommand.h"

#include "app/AppContext.h"
#include "app/TextArguments.h"
#include "cleanup/TextCleaner.h"
#include "dictionary/WordDictionary.h"
#include "state/Prefs.h"

#include <QTextStream>

#include <optional>

namespace vesk::CleanCommand {

namespace {

// Names must match exactly, in lower case: "English" gives nothing and ends as a usage error. The
// default is chosen by run(), not here.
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
    const auto parsed = TextArguments::parse(arguments, {QStringLiteral("--language")});
    if (const auto* error = std::get_if<QString>(&parsed))
        return usageError(*error);
    const TextArguments::Parsed& given = std::get<TextArguments::Parsed>(parsed);
    CleanLanguage language = CleanLanguage::both;
    if (const auto value = given.values.constFind(QStringLiteral("--language"));
        value != given.values.constEnd()) {
        const auto named = languageNamed(*value);
        if (!named)
            return usageError("unknown language \"" + *value + "\"");
        language = *named;
    }
    const std::optional<QString> text = TextArguments::resolve(*given.text);
    if (!text)
        return usageError("cannot read standard input");

    CleanOptions options;
    options.removeFillers = context.prefs().removeFillers();
    const QString cleaned =
        TextCleaner::clean(*text, context.dictionary().entries(), options, language);
    QTextStream(stdout) << cleaned << "\n";
    return 0;
}

} // namespace vesk::CleanCommand
