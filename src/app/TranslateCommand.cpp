#include "app/TranslateCommand.h"

#include "app/AppContext.h"
#include "platform/TranslationBackend.h"
#include "stt/Languages.h"
#include "stt/LocalTranslator.h"

#include <QEventLoop>
#include <QFile>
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
    return QStringLiteral("No installed Apertium pair translates %1 to %2. Installed pairs: %3")
        .arg(*from, to, pairs);
}

} // namespace

int run(AppContext& context, const QStringList& arguments) {
    std::optional<QString> text;
    std::optional<QString> to;
    std::optional<QString> from;
    bool optionsEnded = false;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (!optionsEnded && argument == u"--") {
            optionsEnded = true;
        } else if (!optionsEnded && (argument == u"--to" || argument == u"--from")) {
            if (i + 1 >= arguments.size() || arguments[i + 1].trimmed().isEmpty())
                return usageError(argument + " needs a language code");
            (argument == u"--to" ? to : from) = arguments[++i].trimmed();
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
    if (!to)
        return usageError("--to is missing");
    if (*text == u"-") {
        QFile input;
        if (!input.open(stdin, QIODevice::ReadOnly))
            return usageError("cannot read standard input");
        text = QString::fromUtf8(input.readAll());
    }
    if (!from)
        from = Languages::detect(context.languageDetector(), *text);

    TranslationBackend& backend = context.translationBackend();
    LocalTranslator& translator = context.translator();
    std::optional<LocalTranslator::Outcome> outcome;
    QEventLoop loop;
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
