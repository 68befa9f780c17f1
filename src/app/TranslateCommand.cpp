/*
 * Runs one translation from the command line: it checks the options, fetches the text, detects the
 * source language when none was given, and waits in a local event loop for the translator's
 * callback. The translation goes to standard output. Errors go to standard error, those of the
 * translator with a hint built from the installed pairs.
 */
#include "app/TranslateCommand.h"

#include "app/AppContext.h"
#include "app/TextArguments.h"
#include "platform/TranslationBackend.h"
#include "stt/Languages.h"
#include "stt/LocalTranslator.h"

#include <QEventLoop>
#include <QTextStream>

#include <optional>

namespace vesk::TranslateCommand {

namespace {

int usageError(const QString& message) {
    QTextStream(stderr) << "vesk --translate: " << message << "\n"
                        << "usage: vesk --translate " << kSynopsis << "\n";
    return 2;
}

// Why the text cannot be translated, in terms a user can act on.
QString hint(const TranslationBackend& backend, const std::optional<QString>& from,
             const QString& to) {
    if (!backend.isInstalled())
        return QStringLiteral("Apertium is not installed (apt-get install apertium and a language "
                              "pair such as apertium-eng-spa).");
    QStringList installed;
    for (const TranslationDirection& pair : backend.installedPairs())
        installed << pair.source + "->" + pair.target;
    const QString pairs = installed.isEmpty() ? QStringLiteral("none") : installed.join(", ");
    if (!from)
        return QStringLiteral("The text's language was not recognised; give it with --from. "
                              "Installed pairs: ") +
               pairs;
    // `from` is known to be set here. Filling all three places in one arg() call keeps a "%1"
    // inside a code typed by the user from being replaced in turn.
    return QStringLiteral("No installed Apertium pair translates %1 to %2. Installed pairs: %3")
        .arg(*from, to, pairs);
}

} // namespace

int run(AppContext& context, const QStringList& arguments) {
    const auto parsed =
        TextArguments::parse(arguments, {QStringLiteral("--to"), QStringLiteral("--from")});
    if (const auto* error = std::get_if<QString>(&parsed))
        return usageError(*error);
    const TextArguments::Parsed& given = std::get<TextArguments::Parsed>(parsed);
    std::optional<QString> to;
    std::optional<QString> from;
    // An option that was not given leaves its variable empty; one given as blank is a usage error,
    // so a blank --from does not fall back to detection.
    for (const char* option : {"--to", "--from"}) {
        const auto value = given.values.constFind(QLatin1String(option));
        if (value == given.values.constEnd())
            continue;
        if (value->trimmed().isEmpty())
            return usageError(QLatin1String(option) + QStringLiteral(" needs a language code"));
        (QLatin1String(option) == u"--to" ? to : from) = value->trimmed();
    }
    if (!to)
        return usageError("--to is missing");
    // parse() returns a Parsed only when it has a text. Standard input is read after the option
    // checks, so a usage error shows without waiting for input.
    const std::optional<QString> text = TextArguments::resolve(*given.text);
    if (!text)
        return usageError("cannot read standard input");
    // Detection may find nothing; `from` then stays empty, and the hint asks for --from if the
    // translation fails.
    if (!from)
        from = Languages::detect(context.languageDetector(), *text);

    TranslationBackend& backend = context.translationBackend();
    LocalTranslator& translator = context.translator();
    std::optional<LocalTranslator::Outcome> outcome;
    QEventLoop loop;
    // The callback stores the outcome before it ends the loop, because the code after exec()
    // dereferences it.
    translator.translate(*text, from, *to, [&](const LocalTranslator::Outcome& result) {
        outcome = result;
        loop.quit();
    });
    loop.exec();

    if (const auto* translated = std::get_if<QString>(&*outcome)) {
        QTextStream(stdout) << *translated << "\n";
        return 0;
    }
    QTextStream(stderr) << "vesk --translate: "
                        << std::get<VeskSpeechError>(*outcome).errorDescription() << " "
                        << hint(backend, from, *to) << "\n";
    return 1;
}

} // namespace vesk::TranslateCommand
