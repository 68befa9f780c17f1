/*
 * Walks the onboarding window through its steps and takes a picture of each one. Steps 0 to 3 are
 * shown with only speech recognition granted, and steps 1 and 3 are repeated once everything is
 * granted.
 */
#include "ShotContext.h"

#include "ui/onboarding/OnboardingWindow.h"

#include <QPlainTextEdit>

namespace vesk {

namespace {

// Satisfies the window's need for something that opens the hub, but opens nothing.
struct NoHub final : HubOpener {
    void show(std::optional<HubSection>) override {}
};

} // namespace

void renderOnboardingShots(ShotContext& context) {
    context.reset();
    NoHub hub;
    // Declared after the hub it refers to, so the window is destroyed first.
    OnboardingWindow window(OnboardingWindow::Collaborators{
        .state = *context.state,
        .prefs = context.prefs,
        .permissions = *context.permissions,
        .watch = *context.watch,
        .hub = hub,
        .armHotKeys = [] {},
    });
    context.prefs.setHotKey(HotKeyChoice::rightOption);
    context.grant(false, true, false);
    window.present();
    for (int step = 0; step < 4; ++step) {
        window.setStep(step);
        context.shoot(QStringLiteral("onboarding-%1").arg(step), window);
    }
    context.grant(true, true, true);
    window.setStep(1);
    context.shoot("onboarding-1-granted", window);
    window.setStep(3);
    context.shoot("onboarding-3-granted", window);
    window.setStep(4);
    // The last step is shown as if a dictation had just arrived, with its text and the matching
    // status set by hand.
    window.tryItField()->setPlainText("Hello from my first dictation. It landed right here.");
    context.state->setStatus("Inserted via accessibility.");
    context.shoot("onboarding-4", window);
}

} // namespace vesk
