/*
 * Builds the hub window for the shots and takes pictures of its dictionary and settings sections.
 * The same builder serves the home shots, which can pass their own check for a hot key clash.
 */
#include "ShotContext.h"

#include "ui/home/HomePane.h"
#include "ui/hub/HubWindow.h"
#include "ui/hub/HubWindowController.h"

namespace vesk {

std::unique_ptr<HubWindowController> makeShotHub(ShotContext& context,
                                                 std::function<bool(bool)> clash) {
    // The controller and the pane factory keep references into the context, so the hub must be
    // gone before the context is reset or destroyed.
    return std::make_unique<HubWindowController>(
        *context.state, context.prefs, *context.watch,
        [&context, clash](HubSection section) -> QWidget* {
            // Only the home section gets a pane from here; the others receive a null pointer.
            if (section != HubSection::home)
                return nullptr;
            return new HomePane(HomePane::Collaborators{
                .state = *context.state,
                .prefs = context.prefs,
                .history = *context.history,
                .permissions = *context.permissions,
                .launcher = context.launcher,
                .clashCheck = clash ? clash : [](bool) { return false; },
            });
        });
}

void renderHubShots(ShotContext& context) {
    context.reset();
    auto hub = makeShotHub(context);
    hub->show(HubSection::dictionary);
    context.languages.finishScan();
    context.shoot("hub-dictionary", *hub->window());
    hub->show(HubSection::settings);
    context.languages.finishScan();
    context.shoot("hub-settings", *hub->window());
}

} // namespace vesk
