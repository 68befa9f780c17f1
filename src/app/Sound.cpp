#include "app/Sound.h"

#include "state/Prefs.h"

namespace vesk {

QString Sound::eventId(Kind kind) {
    switch (kind) {
    case Kind::start:
        return QStringLiteral("device-added");
    case Kind::startWrite:
        return QStringLiteral("message");
    case Kind::stop:
        return QStringLiteral("device-removed");
    }
    return QString();
}

void Sound::play(Kind kind) const {
    if (!prefs_.soundsEnabled())
        return;
    if (!interfaceSoundsOn())
        return;
    // A sound that cannot play is no reason to disturb a dictation.
    player_.play(eventId(kind));
}

} // namespace vesk
