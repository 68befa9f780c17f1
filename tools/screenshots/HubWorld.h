#pragma once

#include "history/HistoryStore.h"
#include "state/AppState.h"
#include "state/PermissionWatch.h"
#include "state/Permissions.h"
#include "state/Prefs.h"
#include "ui/home/HomePane.h"
#include "ui/hub/HubWindowController.h"

#include "fakes/FakeApplicationLauncher.h"
#include "fakes/FakeDesktopSettings.h"
#include "fakes/FakeLanguageAvailability.h"
#include "fakes/FakePermissionsProbe.h"
#include "fakes/ManualClock.h"
#include "fakes/MemorySettingsStore.h"

#include <QApplication>
#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace vesk {

// What the Hub and the onboarding window observe, over fakes: every permission granted, every
// language in use installed, Right Alt held, the pair en/es, an empty history in a file of its
// own, the clock standing still.
struct HubWorld {
    HubWorld() {
        prefs = std::make_unique<Prefs>(store, QStringLiteral("ggml-base"));
        prefs->setHotKey(HotKeyChoice::rightOption);
        prefs->setPairA(QStringLiteral("en"));
        prefs->setPairB(QStringLiteral("es"));
        prefs->setLocaleID(QStringLiteral("en-US"));
        prefs->setOnboardingComplete(true);
        languages.installed = prefs->resolvedLanguageIDs();
        state = std::make_unique<AppState>(*prefs, probe, languages, clock);
        languages.finishScan();
        permissions = std::make_unique<Permissions>(*state, desktop, clock);
        watch = std::make_unique<PermissionWatch>(*permissions);
        history =
            std::make_unique<HistoryStore>(folder.filePath(QStringLiteral("history.json")), [] {
                return QDateTime(QDate(2026, 3, 14), QTime(9, 26), Qt::UTC);
            });
    }

    void grant(bool microphone, bool speech, bool accessibility) {
        probe.grants = {microphone, speech, accessibility};
        state->refreshPermissions();
    }

    // The Hub as the app builds it: the Home pane (with `clash` as its shortcut-clash check)
    // and placeholders for the sections that have no pane yet.
    std::unique_ptr<HubWindowController> makeHub(std::function<bool(bool)> clash = {}) {
        return std::make_unique<HubWindowController>(
            *state, *prefs, *watch, [this, clash](HubSection section) -> QWidget* {
                if (section != HubSection::home)
                    return nullptr;
                return new HomePane(HomePane::Collaborators{
                    .state = *state,
                    .prefs = *prefs,
                    .history = *history,
                    .permissions = *permissions,
                    .launcher = launcher,
                    .clashCheck = clash ? clash : [](bool) { return false; },
                });
            });
    }

    // Lets the layouts settle: wrapped texts take their height once they have their width.
    static void settle() {
        QApplication::processEvents();
        QApplication::processEvents();
    }

    QTemporaryDir folder;
    MemorySettingsStore store;
    std::unique_ptr<Prefs> prefs;
    FakePermissionsProbe probe;
    FakeLanguageAvailability languages;
    ManualClock clock;
    FakeDesktopSettings desktop;
    FakeApplicationLauncher launcher;
    std::unique_ptr<AppState> state;
    std::unique_ptr<Permissions> permissions;
    std::unique_ptr<PermissionWatch> watch;
    std::unique_ptr<HistoryStore> history;
};

} // namespace vesk
