/*
 * Checks that a sound is played only when the user's setting and the desktop's event sounds are
 * both on, and that each kind asks for a sound name of its own. The fake player lists the names it
 * was asked for.
 */
#include "app/Sound.h"
#include "state/Prefs.h"

#include "fakes/FakeSoundPlayer.h"
#include "fakes/MemorySettingsStore.h"

#include <gtest/gtest.h>

#include <set>

using namespace vesk;

TEST(Sound, PlaysOnlyWhenBothTheUserAndTheDesktopAllowIt) {
    struct Case {
        bool userSwitch;
        bool desktopSwitch;
        bool plays;
    };
    const Case cases[] = {
        {true, true, true},
        {true, false, false},
        {false, true, false},
        {false, false, false},
    };
    for (const Case& c : cases) {
        MemorySettingsStore store;
        Prefs prefs(store, kRecommendedModel);
        prefs.setSoundsEnabled(c.userSwitch);
        FakeSoundPlayer player;
        player.desktopEventSounds = c.desktopSwitch;
        Sound(prefs, player).play(Sound::Kind::start);
        EXPECT_EQ(player.played.size(), c.plays ? 1 : 0) << c.userSwitch << c.desktopSwitch;
    }
}

TEST(Sound, EachKindHasItsOwnSoundAndAMissingOneIsIgnored) {
    MemorySettingsStore store;
    // Sounds stay at the default setting, which has to be on for the player to be asked at all.
    Prefs prefs(store, kRecommendedModel);
    FakeSoundPlayer player;
    // Stays false for all three calls, yet each name must still reach the player, so one missing
    // sound does not stop the next.
    player.playable = false;
    const Sound sound(prefs, player);
    sound.play(Sound::Kind::start);
    sound.play(Sound::Kind::startWrite);
    sound.play(Sound::Kind::stop);
    EXPECT_EQ(player.played, QStringList({"device-added", "message", "device-removed"}));
    EXPECT_EQ(std::set<QString>(player.played.begin(), player.played.end()).size(), 3u);
}
