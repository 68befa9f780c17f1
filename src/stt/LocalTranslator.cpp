/*
 * Settles simple requests itself, hands the rest to the backend and brings the answer back to the
 * main thread. translate() handles blank text, matching languages and missing translation data
 * through deliver(), which queues the completion. Otherwise the backend's callback cleans the
 * reply with tidy() and queues the completion on the application object. availableTargets() reads
 * the same installed pairs, but offers English whether or not a pair leads to it.
 */
#include "stt/LocalTranslator.h"

#include "platform/LocaleIdentifier.h"
#include "stt/Languages.h"

#include <QCoreApplication>
#include <QLocale>
#include <QPointer>
#include <QRegularExpression>

#include <algorithm>

namespace vesk {

namespace {

const QString kEnglish = QStringLiteral("en");

} // namespace

LocalTranslator::LocalTranslator(TranslationBackend& backend, QString localeLanguage,
                                 QObject* parent)
    : QObject(parent), backend_(backend), localeLanguage_(std::move(localeLanguage)) {
}

QString LocalTranslator::systemLocaleLanguage() {
    return LocaleIdentifier::language(LocaleIdentifier::canonical(QLocale::system().name()));
}

bool LocalTranslator::isInstalled() const {
    return backend_.isInstalled();
}

// The lookahead does not consume the mark, so only the blanks go: "hola  , mundo ." becomes "hola,
// mundo.". The Unicode option makes no-break spaces count as blanks too.
QString LocalTranslator::tidy(const QString& translated) {
    // Blanks on one line only: a line break before a dash or a bracket stays.
    static const QRegularExpression blankBeforePunctuation(
        QStringLiteral("[^\\S\\n\\r]+(?=[.,;:!?\\x{2026})\\]}])"),
        QRegularExpression::UseUnicodePropertiesOption);
    return QString(translated).remove(blankBeforePunctuation).trimmed();
}

void LocalTranslator::translate(const QString& text, const std::optional<QString>& from,
                                const QString& to, Completion completion) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        deliver(std::move(completion), QString());
        return;
    }
    if (from && *from == to) {
        deliver(std::move(completion), trimmed);
        return;
    }
    const VeskSpeechError unavailable = VeskSpeechError::translationUnavailable(to);
    if (!backend_.isInstalled()) {
        deliver(std::move(completion), unavailable);
        return;
    }
    // The recognised language comes first, then the locale's, then English. With no `from` and
    // locale "de", a request for "fr" needs the installed pair de to fr.
    const QString source = from ? *from : localeLanguage_.isEmpty() ? kEnglish : localeLanguage_;
    if (!backend_.installedPairs().contains(TranslationDirection{source, to})) {
        deliver(std::move(completion), unavailable);
        return;
    }
    // The guard is made here, on the main thread; the backend's thread only copies it.
    QPointer<LocalTranslator> self(this);
    backend_.translate(
        trimmed, source, to,
        // The backend calls this once; the completion moves on to the main thread with it.
        [self, unavailable,
         completion = std::move(completion)](const TranslationReply& reply) mutable {
            // This stays the outcome when the reply has no text or tidying leaves nothing, so a
            // text that was not blank never yields an empty translation.
            Outcome outcome = unavailable;
            if (reply.text) {
                const QString tidied = tidy(*reply.text);
                if (!tidied.isEmpty())
                    outcome = tidied;
            }
            if (auto* app = QCoreApplication::instance())
                QMetaObject::invokeMethod(
                    app,
                    [self, completion = std::move(completion), outcome = std::move(outcome)] {
                        // Tested on the main thread; on the backend's thread the test could pass
                        // just before the translator is destroyed.
                        if (self)
                            completion(outcome);
                    },
                    Qt::QueuedConnection);
        });
}

// The translator is the context object of the call, so Qt drops the queued call when the
// translator is destroyed first.
void LocalTranslator::deliver(Completion completion, Outcome outcome) {
    // Later, never from inside the call: callers may hold state they update after calling.
    QMetaObject::invokeMethod(
        this,
        [completion = std::move(completion), outcome = std::move(outcome)] { completion(outcome); },
        Qt::QueuedConnection);
}

QStringList LocalTranslator::availableTargets(const QStringList& from) const {
    if (!backend_.isInstalled())
        return {kEnglish};
    const QList<TranslationDirection> pairs = backend_.installedPairs();
    QStringList targets;
    for (const QString& candidate : Languages::all()) {
        if (candidate == kEnglish) {
            targets << candidate;
            continue;
        }
        // A source equal to the candidate does not count: with `from` = {"de", "fr"}, German is
        // offered only when the pair fr to de is installed.
        const bool reachable = std::any_of(from.begin(), from.end(), [&](const QString& source) {
            return source != candidate && pairs.contains(TranslationDirection{source, candidate});
        });
        if (reachable)
            targets << candidate;
    }
    return targets;
}

} // namespace vesk
