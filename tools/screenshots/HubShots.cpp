#include "HubWorld.h"
#include "ShotWriter.h"
#include "Shots.h"

#include "ui/hub/HubWindow.h"

namespace vesk {

// The Hub's frame on the sections whose panes come later.
void renderHubShots(ShotWriter& writer) {
    for (const HubSection section : {HubSection::dictionary, HubSection::settings}) {
        HubWorld world;
        auto hub = world.makeHub();
        hub->show(section);
        world.languages.finishScan();
        HubWorld::settle();
        writer.write(QStringLiteral("hub-") + HubSections::rawValue(section), *hub->window());
    }
}

} // namespace vesk
