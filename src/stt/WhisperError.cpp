/*
 * Gives each kind of Whisper failure the text the user sees.
 */
#include "stt/WhisperError.h"

#include <QCoreApplication>

namespace vesk {

QString WhisperError::errorDescription() const {
    switch (kind_) {
    case Kind::failed:
        return description_;
    case Kind::notInstalled:
        return QCoreApplication::translate(
            "WhisperError",
            "The Whisper model is not downloaded yet. Open the Hub and download it.");
    case Kind::empty:
        return QCoreApplication::translate("WhisperError", "Nothing was recognised.");
    }
    // All three kinds return inside the switch; a new kind needs its own case or its text is
    // empty.
    return QString();
}

} // namespace vesk
