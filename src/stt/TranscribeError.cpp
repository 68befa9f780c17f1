#include "stt/TranscribeError.h"

#include "stt/LocaleNames.h"

#include <QCoreApplication>

namespace vesk {

namespace {
QString tr(const char* text) {
    return QCoreApplication::translate("SpeechTranscriber", text);
}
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
        for (const QString& locale : locales_)
            names << LocaleNames::displayName(locale);
        return tr("This computer has no offline speech model for ") + names.join(tr(" or ")) +
               tr(". Add it in ~/.local/share/Vesk/speech-models (English: install "
                  "pocketsphinx-en-us). Vesk will not upload your audio instead.");
    }
    case Kind::failed:
        return message_;
    case Kind::notAuthorized:
        return tr("Speech Recognition is not allowed. Grant it in the system's privacy settings.");
    case Kind::empty:
        return tr("Nothing was recognised.");
    }
    return message_;
}

} // namespace vesk
