/*
 * Checks that event sounds play by name through the audio server and that the desktop's switch for
 * them is honoured, counting as on where its schema is missing. Tests skip where the server or
 * schema they need is absent. GIO is included before the Qt headers because Qt defines "signals"
 * as a macro and a GIO struct has a field of that name.
 */
#include <gio/gio.h>

#include "app/Sound.h"
#include "linux/CanberraSoundPlayer.h"

#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace vesk;

using vesk::CanberraSoundPlayer;
using vesk::Sound;

TEST(CanberraSoundPlayer, PlaysTheThreeSoundsThroughTheAudioServer) {
    if (!testenv::hasAudioServer())
        GTEST_SKIP() << "needs the test desktop (scripts/test-session)";
    CanberraSoundPlayer player;
    for (Sound::Kind kind : {Sound::Kind::start, Sound::Kind::startWrite, Sound::Kind::stop})
        EXPECT_TRUE(player.play(Sound::eventId(kind))) << Sound::eventId(kind).toStdString();
    EXPECT_FALSE(player.play("vesk-no-such-sound"));
}

TEST(CanberraSoundPlayer, ADesktopWithoutTheSoundSchemaMeansOn) {
    const QString empty = testenv::root() + "/no-schemas";
    QDir().mkpath(empty);
    // With no parent source, a lookup can't fall back to the schemas installed on the system. GLib
    // returns null for a folder without compiled schemas, hence the check before the unref.
    GSettingsSchemaSource* none = g_settings_schema_source_new_from_directory(
        QFile::encodeName(empty).constData(), nullptr, TRUE, nullptr);
    EXPECT_TRUE(CanberraSoundPlayer::eventSoundsSetting(none));
    EXPECT_TRUE(CanberraSoundPlayer::eventSoundsSetting(nullptr));
    if (none)
        g_settings_schema_source_unref(none);
}

TEST(CanberraSoundPlayer, ReadsTheDesktopSwitch) {
    GSettingsSchemaSource* schemas = g_settings_schema_source_get_default();
    GSettingsSchema* schema =
        schemas ? g_settings_schema_source_lookup(schemas, "org.gnome.desktop.sound", TRUE)
                : nullptr;
    if (!schema)
        GTEST_SKIP() << "the desktop sound schema is not installed";
    g_settings_schema_unref(schema);

    // The user's settings as a key file in the test's own config folder, with event sounds off.
    // ctest runs each test in its own process, so this backend is the first one GLib picks.
    const QString dir = qEnvironmentVariable("XDG_CONFIG_HOME") + "/glib-2.0/settings";
    QDir().mkpath(dir);
    QFile out(dir + "/keyfile");
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    // The key file backend names a group after the schema's path without its outer slashes.
    out.write("[org/gnome/desktop/sound]\nevent-sounds=false\n");
    out.close();
    qputenv("GSETTINGS_BACKEND", "keyfile");
    EXPECT_FALSE(CanberraSoundPlayer().eventSoundsEnabled());
}
