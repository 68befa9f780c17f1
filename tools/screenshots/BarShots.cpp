/*
 * Renders the floating bar once for each row of a table that pairs a picture name with a
 * reduced-motion flag and a function that puts the app state in place. Every row gets a ShotWorld
 * of its own, so no phase, level or preference carries over to the next picture. The writer takes
 * the picture once the bar has its motion setting and is shown.
 */
#include "ShotWorld.h"
#include "ShotWriter.h"
#include "Shots.h"

#include "ui/bar/FloatingBar.h"

#include <functional>

namespace vesk {

// The floating bar in each phase of the table it follows, over the theme's desktop.
void renderBarShots(ShotWriter& writer) {
    struct Shot {
        const char* name;
        bool reduceMotion;
        std::function<void(ShotWorld&)> set;
    };
    const std::vector<Shot> shots = {
        {"bar-idle", false, [](ShotWorld&) {}},
        {"bar-idle-pinned", false, [](ShotWorld& w) { w.state->setSessionPin("es"); }},
        {"bar-recording", false,
         [](ShotWorld& w) {
             w.state->setPhase(Phase::recording);
             w.state->setLevel(0.7f);
         }},
        {"bar-recording-quiet", false,
         [](ShotWorld& w) {
             w.state->setPhase(Phase::recording);
             w.state->setLevel(0.0f);
         }},
        {"bar-recording-write", false,
         [](ShotWorld& w) {
             w.state->setPendingMode(OutputMode::write("en"));
             w.state->setPhase(Phase::recording);
             w.state->setLevel(0.5f);
         }},
        {"bar-recording-detect", false,
         [](ShotWorld& w) {
             // Apart from the level, this preference is all that sets the row apart from
             // bar-recording-write.
             w.prefs->setUsualSpeech(UsualSpeech::detect);
             w.state->setPendingMode(OutputMode::write("en"));
             w.state->setPhase(Phase::recording);
             w.state->setLevel(0.4f);
         }},
        {"bar-processing", false, [](ShotWorld& w) { w.state->setPhase(Phase::processing); }},
        {"bar-error", false, [](ShotWorld& w) { w.state->fail("The microphone is busy."); }},
        {"bar-reduced-motion-idle", true, [](ShotWorld&) {}},
        {"bar-reduced-motion-recording", true,
         [](ShotWorld& w) { w.state->setPhase(Phase::recording); }},
    };
    for (const Shot& shot : shots) {
        ShotWorld world;
        // The state is set before the bar exists, so the bar has to take it up when it is built,
        // not through a change it observes.
        shot.set(world);
        FloatingBar bar(*world.state, *world.prefs);
        bar.setReduceMotion(shot.reduceMotion);
        bar.show();
        writer.writeOver(shot.name, bar);
    }
}

} // namespace vesk
