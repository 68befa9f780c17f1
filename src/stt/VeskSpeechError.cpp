/*
 * Builds the user-facing sentence for a write-mode failure from its kind on each call, so the text
 * follows the translators installed at that moment.
 */
#include "stt/VeskSpeechError.h"

#include "stt/Languages.h"

#include <QCoreApplication>

namespace vesk {

QString VeskSpeechError::errorDescription() const {
    switch (kind_) {
    case Kind::translationUnavailable:
        //: %1: the language's name, such as French.
        return QCoreApplication::translate("VeskSpeechError", "Can't write %1 on this computer.")
            .arg(Languages::nameInText(target_));
    case Kind::translationRequiresWhisper:
        return QCoreApplication::translate(
            "VeskSpeechError", "English output needs the on-device model. Transcribe still works.");
    }
    // Reached only when kind_ matches no enumerator; leaving out a default label lets compilers
    // warn when a new Kind has no case.
    return QString();
}

} // namespace vesk
