/*
 * Builds the reasons for a recognition without text and turns each into a translated sentence on
 * request; the factories fill only the fields their kind uses, and description() picks the
 * sentence by kind.
 */
#include "stt/TranscribeError.h"

#include "stt/LocaleNames.h"

#include <QCoreApplication>

namespace vesk {

namespace {
// This file's texts, under the context the catalogue knows them by.
struct Texts {
    Q_DECLARE_TR_FUNCTIONS(SpeechTranscriber)
};
} // namespace

TranscribeError TranscribeError::noModelInstalled(QStringList locales) {
    return {Kind::noModelInstalled, std::move(locales), {}};
}
TranscribeError TranscribeError::failed(QString message) {
    return {Kind::failed, {}, std::move(message)};
}
TranscribeError TranscribeError::notAuthorized() {
    return {Kind::notAuthorized, {}, {}};
}
TranscribeError TranscribeError::empty() {
    return {Kind::empty, {}, {}};
}

QString TranscribeError::description() const {
    switch (kind_) {
    case Kind::noModelInstalled: {
        QStringList names;
        // Identifiers become display names: two locales shown as German and French give "German or
        // French", a single one stands alone.
        for (const QString& locale : locales_)
            names << LocaleNames::displayName(locale);
        //: %1: the names of the languages, joined by " or ".
        return Texts::tr("This computer has no offline speech model for %1. Add it in "
                         "~/.local/share/Vesk/speech-models (English: install "
                         "pocketsphinx-en-us). Vesk will not upload your audio instead.")
            .arg(names.join(Texts::tr(" or ")));
    }
    case Kind::failed:
        // The text given to failed() is shown as it is, so it must already be fit for the user.
        return message_;
    case Kind::notAuthorized:
        return Texts::tr(
            "Speech Recognition is not allowed. Grant it in the system's privacy settings.");
    case Kind::empty:
        return Texts::tr("Nothing was recognised.");
    }
    // Reached only if kind_ matches no case above.
    return message_;
}

} // namespace vesk
