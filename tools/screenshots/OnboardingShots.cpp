/*
 * Renders the onboarding window to screenshots, one pass per call, in the writer's current theme
 * and language. The main function keeps a single window open and moves it through its steps,
 * changing the fake permissions, the try-it text and the app status between shots. It then hands
 * over to a helper that builds a second world and window, so the grants of one run never reach the
 * other.
 */
#include "HubWorld.h"
#include "ShotWriter.h"
#include "Shots.h"
#include "base/InsertMethod.h"

#include "ui/onboarding/OnboardingWindow.h"

#include <QPlainTextEdit>
#include <QPushButton>

namespace vesk {

namespace {

// Satisfies the window's need for a hub opener; a request to open the Hub does nothing, so no
// second window appears among the shots.
struct NoHub final : HubOpener {
    void show(std::optional<HubSection>) override {}
};

} // namespace

// The accessibility step on a desktop that binds the hotkey itself (sway): the bindings offered
// as they will be written, then written.
namespace {

void renderKeyBindingShots(ShotWriter& writer) {
    HubWorld world;
    NoHub hub;
    KeyBindingOffer offer;
    offer.desktop = QStringLiteral("sway");
    // Fixed text: the shot is the same on every machine and no sway configuration is read.
    offer.preview = [] {
        return QStringLiteral(
            "# Vesk's keys for sway, written by vesk --bind sway.\n"
            "# Hold Right Alt to dictate, let go to have the text written. A bound key no longer "
            "reaches\n# applications: Right Alt stops working as a modifier (AltGr, for "
            "instance) while these are in.\n"
            "bindcode --no-repeat 108 mode vesk; exec vesk --begin\n"
            "bindcode --release 108 mode default; exec vesk --end\n"
            "mode vesk {\n"
            "    # The key again, should its release have been lost (another key went down "
            "meanwhile).\n"
            "    bindcode --no-repeat 108 mode vesk; exec vesk --begin\n"
            "    bindcode --release 108 mode default; exec vesk --end\n"
            "    bindcode 9 mode default; exec vesk --cancel\n"
            "    bindcode 108+9 mode default; exec vesk --cancel\n"
            "    bindcode Mod1+9 mode default; exec vesk --cancel\n"
            "    bindcode Mod5+9 mode default; exec vesk --cancel\n"
            "}\n");
    };
    // Writes no bindings: it only turns the fake accessibility grant on and reports success. The
    // capture by reference holds because `world` is declared before the window and so outlives it.
    offer.apply = [&world] {
        world.grant(true, true, true);
        return KeyBindingOffer::Result{true, {QStringLiteral("sway uses the keys at once.")}};
    };
    OnboardingWindow window(OnboardingWindow::Collaborators{
        .state = *world.state,
        .prefs = *world.prefs,
        .permissions = *world.permissions,
        .watch = *world.watch,
        .hub = hub,
        .armHotKeys = [] {},
        .keyBinding = offer,
    });
    // Accessibility is withdrawn before the window is first shown, so step 3 opens with the grant
    // still missing.
    world.grant(true, true, false);
    window.present();
    window.setStep(3);
    HubWorld::settle();
    writer.write(QStringLiteral("onboarding-3-bind"), window);
    window.bindButton()->click();
    HubWorld::settle();
    writer.write(QStringLiteral("onboarding-3-bound"), window);
}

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
    // The order matters: the writer draws the widget as it is at that moment, so the layout must
    // settle after the step changes.
    const auto shoot = [&](int step, const QString& name) {
        window.setStep(step);
        HubWorld::settle();
        writer.write(name, window);
    };
    // Steps 0 to 3 only; step 4 waits until there is a dictation to show.
    for (int step = 0; step < 4; ++step)
        shoot(step, QStringLiteral("onboarding-%1").arg(step));
    world.grant(true, true, true);
    // The suffix keeps these from taking the file names of the ungranted shots of steps 1 and 3.
    shoot(1, QStringLiteral("onboarding-1-granted"));
    shoot(3, QStringLiteral("onboarding-3-granted"));
    // A first dictation in the language of the pass.
    const QString dictated = writer.language() == QLatin1String("es")
                                 ? QStringLiteral("Hola desde mi primer dictado. Llegó justo aquí.")
                                 : QStringLiteral("Hello from my first dictation. It landed right "
                                                  "here.");
    // Set while step 3 is still current; the text and the status below are both in place when step
    // 4 is drawn.
    window.tryItField()->setPlainText(dictated);
    // The status line of that dictation, in the language of the pass.
    world.state->setStatus(InsertMethods::status(InsertMethod::accessibility, int(dictated.size()),
                                                 QStringLiteral("Vesk")));
    shoot(4, QStringLiteral("onboarding-4"));
    renderKeyBindingShots(writer);
}

} // namespace vesk
