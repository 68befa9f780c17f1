// GLib's headers use "signals" as a member name, which Qt defines as a macro: include them
// before anything that may pull in Qt.
#include <gio/gio.h>

#include "linux/CanberraSoundPlayer.h"

#include <canberra.h>

namespace vesk {

namespace {
constexpr char kSchema[] = "org.gnome.desktop.sound";
constexpr char kKey[] = "event-sounds";
} // namespace

CanberraSoundPlayer::CanberraSoundPlayer() = default;

CanberraSoundPlayer::~CanberraSoundPlayer() {
    if (context_)
        ca_context_destroy(context_);
}

bool CanberraSoundPlayer::play(const QString& eventId) {
    const QByteArray id = eventId.toUtf8();
    int result = playOnce(id);
    // A context whose audio server went away (it restarted, or crashed) stays broken: libcanberra
    // does not connect it again. A new context connects to the server that is there now.
    if (result == CA_ERROR_STATE || result == CA_ERROR_DISCONNECTED) {
        ca_context_destroy(context_);
        context_ = nullptr;
        result = playOnce(id);
    }
    return result == CA_SUCCESS;
}

int CanberraSoundPlayer::playOnce(const QByteArray& eventId) {
    // The context connects to the audio server on first use, not at start-up.
    if (!context_) {
        if (ca_context_create(&context_) != CA_SUCCESS) {
            context_ = nullptr;
            return CA_ERROR_OOM;
        }
        ca_context_change_props(context_, CA_PROP_APPLICATION_NAME, "Vesk", CA_PROP_APPLICATION_ID,
                                "vesk", nullptr);
    }
    // Kept in the server's sample cache: these sounds play at every dictation.
    return ca_context_play(context_, 0, CA_PROP_EVENT_ID, eventId.constData(),
                           CA_PROP_CANBERRA_CACHE_CONTROL, "permanent", nullptr);
}

bool CanberraSoundPlayer::eventSoundsEnabled() {
    return eventSoundsSetting(g_settings_schema_source_get_default());
}

bool CanberraSoundPlayer::eventSoundsSetting(GSettingsSchemaSource* schemas) {
    if (!schemas)
        return true;
    // g_settings_new() aborts the process on an unknown schema: look it up first.
    GSettingsSchema* schema = g_settings_schema_source_lookup(schemas, kSchema, TRUE);
    if (!schema)
        return true;
    bool enabled = true;
    if (g_settings_schema_has_key(schema, kKey)) {
        GSettings* settings = g_settings_new_full(schema, nullptr, nullptr);
        enabled = g_settings_get_boolean(settings, kKey);
        g_object_unref(settings);
    }
    g_settings_schema_unref(schema);
    return enabled;
}

} // namespace vesk
