#include "HubWorld.h"
#include "ShotWriter.h"
#include "Shots.h"
#include "base/InsertMethod.h"

#include "ui/onboarding/OnboardingWindow.h"

#include <QPlainTextEdit>

namespace vesk {

namespace {

struct NoHub final : HubOpener {
    void show(std::optional<HubSection>) override {}
};

} // namespace

// Each step of the walkthrough, with the grants missing and then given, and the try-it field
// after a dictation.
void renderOnboardingShots(ShotWriter& writer) {
    HubWorld world;
    NoHub hub;
    OnboardingWindow window(OnboardingWindow::Collaborators{
        .state = *world.state,
        .prefs = *world.prefs,
        .permissions = *world.permissions,
        .watch = *world.watch,
        .hub = hub,
        .armHotKeys = [] {},
        .microphoneName = [] { return QStringLiteral("Built-in Audio Analog Stereo"); },
    });
    world.grant(false, true, false);
    window.present();
    const auto shoot = [&](int step, const QString& name) {
        window.setStep(step);
        HubWorld::settle();
        writer.write(name, window);
    };
    for (int step = 0; step < 4; ++step)
        shoot(step, QStringLiteral("onboarding-%1").arg(step));
    world.grant(true, true, true);
    shoot(1, QStringLiteral("onboarding-1-granted"));
    shoot(3, QStringLiteral("onboarding-3-granted"));
    // A first dictation in the language of the pass.
    const QString dictated = writer.language() == QLatin1String("es")
                                 ? QStringLiteral("Hola desde mi primer dictado. Llegó justo aquí.")
                                 : QStringLiteral("Hello from my first dictation. It landed right "
                                                  "here.");
    window.tryItField()->setPlainText(dictated);
    // The status line of that dictation, in the language of the pass.
    world.state->setStatus(InsertMethods::status(InsertMethod::accessibility, int(dictated.size()),
                                                 QStringLiteral("Vesk")));
    shoot(4, QStringLiteral("onboarding-4"));
}

} // namespace vesk
