/*
 * Pictures the Home pane in four separate worlds, each a HubWorld of fakes with its own Hub.
 * Preferences a picture depends on are set before the Hub is built; then the section is shown, the
 * language scan finishes, and the layout settles before the picture is written. Two of the worlds
 * serve two pictures each: the second changes preferences or state under the open window, so the
 * pane has to follow them live.
 */
#include "HubWorld.h"
#include "ShotWriter.h"
#include "Shots.h"

#include "ui/home/HistoryList.h"
#include "ui/home/HistoryRow.h"
#include "ui/hub/HubView.h"
#include "ui/hub/HubWindow.h"

#include <QCoreApplication>
#include <QEnterEvent>
#include <QLabel>

namespace vesk {

namespace {

// Gives null unless Home is the current pane, so callers show that section first.
HomePane* homeOf(HubWindowController& hub) {
    return qobject_cast<HomePane*>(hub.view()->currentPane());
}

void addHistory(HistoryStore& history) {
    history.append(QStringLiteral("Let's move the design review to Thursday at ten."),
                   OutputMode::transcribe(), std::nullopt);
    history.append(QStringLiteral("Nos vemos mañana en la oficina."),
                   OutputMode::write(QStringLiteral("es")), QStringLiteral("es"));
    history.append(QStringLiteral("The quarterly numbers look better than expected, mostly thanks "
                                  "to the new onboarding flow and the lower churn in the second "
                                  "month."),
                   OutputMode::transcribe(), std::nullopt);
}

} // namespace

// The Home pane: empty (and before the walkthrough is done), with history while listening (the
// pointer over the newest row), every banner at once, and an error with no language installed.
void renderHomeShots(ShotWriter& writer) {
    {
        HubWorld world;
        auto hub = world.makeHub();
        hub->show(HubSection::home);
        world.languages.finishScan();
        HubWorld::settle();
        writer.write(QStringLiteral("home-empty"), *hub->window());

        world.prefs->setOnboardingComplete(false);
        HubWorld::settle();
        writer.write(QStringLiteral("home-walkthrough-unfinished"), *hub->window());
    }
    {
        HubWorld world;
        world.prefs->setHotKey(HotKeyChoice::rightCommand);
        auto hub = world.makeHub();
        hub->show(HubSection::home);
        world.languages.finishScan();
        addHistory(*world.history);
        world.state->setPhase(Phase::recording, QCoreApplication::translate(
                                                    "vesk::DictationController", "Listening…"));
        HubWorld::settle();
        HistoryRow* newest = homeOf(*hub)->historyList()->rows().first();
        // No real pointer is involved: the event goes straight to the row, and sendEvent delivers
        // it before returning. The settle that follows lets the row redraw before the picture.
        QEnterEvent enter(QPointF(4, 4), QPointF(4, 4), QPointF(4, 4));
        QApplication::sendEvent(newest, &enter);
        HubWorld::settle();
        writer.write(QStringLiteral("home-history-listening"), *hub->window());
    }
    {
        HubWorld world;
        world.prefs->setHotKey(HotKeyChoice::leftOption);
        world.prefs->setMixedA(QStringLiteral("en-US"));
        world.prefs->setMixedB(QStringLiteral("de-DE"));
        world.prefs->setLocaleID(QStringLiteral("mixed"));
        // Just one of the two mixed languages is installed, which leaves de-DE missing. It is
        // still missing when the locale becomes de-DE for the second picture.
        world.languages.installed = {QStringLiteral("en-US")};
        world.grant(false, true, false);
        // Answers with its own argument, so a clash is reported just when the pane says the key
        // uses Option. Without this function makeHub's check finds no clash.
        auto hub = world.makeHub([](bool usesOptionKey) { return usesOptionKey; });
        hub->show(HubSection::home);
        world.languages.finishScan();
        homeOf(*hub)->setWhisperCard(new QLabel(QStringLiteral("(the compact Whisper card)")));
        hub->window()->resize(920, 1180);
        HubWorld::settle();
        writer.write(QStringLiteral("home-banners"), *hub->window());

        world.prefs->setLocaleID(QStringLiteral("de-DE"));
        // The key and the grants are changed as well, so that the failure and the missing language
        // are what is left to show.
        world.prefs->setHotKey(HotKeyChoice::fn);
        world.grant(true, true, true);
        world.state->fail(
            QCoreApplication::translate("Recorder", "No microphone input is available."));
        HubWorld::settle();
        writer.write(QStringLiteral("home-error-no-language"), *hub->window());
    }
    {
        // A Wayland desktop that gives Vesk no key: the status line says how to bind one.
        HubWorld world;
        // The arguments are microphone, speech and accessibility; just the last is withheld.
        world.grant(true, true, false);
        auto hub = world.makeHub();
        hub->show(HubSection::home);
        world.languages.finishScan();
        world.state->setStatus(QCoreApplication::translate(
                                   "HotKeyArming", "Bind a key to dictate: run “vesk --bind %1”.")
                                   .arg(QStringLiteral("hyprland")));
        HubWorld::settle();
        writer.write(QStringLiteral("home-wayland-bind-a-key"), *hub->window());
    }
}

} // namespace vesk
