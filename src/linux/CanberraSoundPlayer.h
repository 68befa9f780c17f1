#pragma once

#include "platform/SoundPlayer.h"

#include <QByteArray>

#include <memory>

struct ca_context;
typedef struct _GSettingsSchemaSource GSettingsSchemaSource;

namespace vesk {

// Plays freedesktop sound-theme events through libcanberra (the user's sound theme, falling
// back to the freedesktop theme). libcanberra does not look at the desktop's event-sound
// switch, so eventSoundsEnabled() reads GNOME's org.gnome.desktop.sound event-sounds.
class CanberraSoundPlayer final : public SoundPlayer {
  public:
    CanberraSoundPlayer();
    ~CanberraSoundPlayer() override;

    bool play(const QString& eventId) override;
    bool eventSoundsEnabled() override;

    // The event-sounds setting as found through `schemas`; on when the schema or its key is
    // missing there (or `schemas` is null).
    static bool eventSoundsSetting(GSettingsSchemaSource* schemas);

  private:
    // A libcanberra result code.
    int playOnce(const QByteArray& eventId);

    ca_context* context_ = nullptr;
};

} // namespace vesk
