/*
 * Renders the hub's home pane in four situations: empty, with history during a recording, with its
 * banners showing, and after an error with no usable language. Two blocks each reset the context,
 * set preferences and build their own hub, then take two pictures while changing the state in
 * between. The hub refers to objects the context owns, so each block lets its hub go before the
 * next reset replaces them.
 */
#include "ShotContext.h"

#include "ui/home/HistoryList.h"
#include "ui/home/HistoryRow.h"
#include "ui/home/HomePane.h"
#include "ui/hub/HubView.h"
#include "ui/hub/HubWindow.h"
#include "ui/hub/HubWindowController.h"

#include <QApplication>
#include <QEnterEvent>
#include <QLabel>

namespace vesk {

void renderHomeShots(ShotContext& context) {
    {
        context.reset();
        context.prefs.setHotKey(HotKeyChoice::rightOption);
        context.prefs.setPairA("en");
        context.prefs.setPairB("es");
        auto hub = makeShotHub(context);
        hub->show(HubSection::home);
        context.languages.finishScan();
        context.shoot("home-empty", *hub->window());

        context.history->append("Let's move the design review to Thursday at ten.",
                                OutputMode::transcribe(), std::nullopt);
        context.history->append("Nos vemos mañana en la oficina.", OutputMode::write("es"),
                                QString("es"));
        context.history->append(
            "The quarterly numbers look better than expected, mostly thanks to the new "
            "onboarding flow and the lower churn in the second month.",
            OutputMode::transcribe(), std::nullopt);
        context.prefs.setHotKey(HotKeyChoice::rightCommand);
        context.state->setPhase(Phase::recording, QString("Listening…"));
        // shoot() calls this once for each palette, so the row is looked up afresh each time and
        // no pointer is kept between the two pictures.
        context.shoot("home-history-recording", *hub->window(), [&] {
            auto* home = qobject_cast<HomePane*>(hub->view()->currentPane());
            HistoryRow* row = home->historyList()->rows().first();
            // A made-up enter event puts the row into its hovered look without moving the real
            // pointer.
            QEnterEvent enter(QPointF(4, 4), QPointF(4, 4), QPointF(4, 4));
            QApplication::sendEvent(row, &enter);
        });
    }
    {
        context.reset();
        context.prefs.setHotKey(HotKeyChoice::leftOption);
        context.prefs.setEngine("apple");
        context.prefs.setMixedA("en-US");
        context.prefs.setMixedB("de-DE");
        context.prefs.setLocaleID("mixed");
        // Only one of the two mixed languages is installed, so German is the missing one.
        context.languages.installed = {"en-US"};
        context.state->refreshPermissions();
        context.grant(false, true, false);
        // The check reports a clash for any hot key that uses the Option key, and the left Option
        // key was chosen above.
        auto hub = makeShotHub(context, [](bool usesOptionKey) { return usesOptionKey; });
        hub->show(HubSection::home);
        context.languages.finishScan();
        auto* home = qobject_cast<HomePane*>(hub->view()->currentPane());
        home->setWhisperCard(new QLabel("(the compact Whisper card goes here)"));
        home->clashBanner()->check();
        hub->window()->resize(920, 1250);
        context.shoot("home-banners", *hub->window());
        // Now German is the only language chosen, and it is still not installed.
        context.prefs.setLocaleID("de-DE");
        context.prefs.setHotKey(HotKeyChoice::fn);
        context.grant(true, true, true);
        context.state->fail("No microphone input is available.");
        context.shoot("home-error-no-language", *hub->window());
    }
}

} // namespace vesk
