#include "stt/VeskSpeechError.h"

#include "stt/Languages.h"

#include <QCoreApplication>

namespace vesk {

QString VeskSpeechError::errorDescription() const {
    switch (kind_) {
    case Kind::translationUnavailable:
        // Two fixed pieces around the language's own name, so translators never see the name.
        return QCoreApplication::translate("VeskSpeechError", "Can't write ") +
               Languages::displayName(target_) +
               QCoreApplication::translate("VeskSpeechError", " on this computer.");
    case Kind::translationRequiresWhisper:
        return QCoreApplication::translate(
            "VeskSpeechError", "English output needs the on-device model. Transcribe still works.");
    }
    return QString();
}

} // namespace vesk
