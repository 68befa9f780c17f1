#pragma once

#include "history/HistoryStore.h"
#include "state/AppState.h"
#include "state/PermissionWatch.h"
#include "state/Permissions.h"
#include "state/Prefs.h"
#include "ui/hub/HubSection.h"

#include "fakes/FakeApplicationLauncher.h"
#include "fakes/FakeDesktopSettings.h"
#include "fakes/FakeLanguageAvailability.h"
#include "fakes/FakePermissionsProbe.h"
#include "fakes/ManualClock.h"
#include "fakes/MemorySettingsStore.h"
#include "support/TestEnvironment.h"

#include "UiFixture.h"

#include <QUuid>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace vesk {

// The core objects the windows observe, over fakes: every language in use installed, every
// permission granted, an empty history in a fresh file, the clock standing still.
class HubFixture : public ::testing::Test {
  protected:
    HubFixture() : prefs(store, kRecommendedModel) {
        languages.installed = prefs.resolvedLanguageIDs();
        state = std::make_unique<AppState>(prefs, probe, languages, clock);
        languages.finishScan();
        permissions = std::make_unique<Permissions>(*state, desktop, clock);
        watch = std::make_unique<PermissionWatch>(*permissions);
        history = std::make_unique<HistoryStore>(
            testenv::root() + "/" + QUuid::createUuid().toString(QUuid::WithoutBraces) +
                "/history.json",
            [this] { return now; });
    }

    // Grants as given, read at once as the watcher would.
    void grant(bool microphone, bool speech, bool accessibility) {
        probe.grants = {microphone, speech, accessibility};
        state->refreshPermissions();
    }

    MemorySettingsStore store;
    Prefs prefs;
    FakePermissionsProbe probe;
    FakeLanguageAvailability languages;
    ManualClock clock;
    FakeDesktopSettings desktop;
    FakeApplicationLauncher launcher;
    QDateTime now = QDateTime(QDate(2026, 3, 14), QTime(9, 26), Qt::UTC);
    std::unique_ptr<AppState> state;
    std::unique_ptr<Permissions> permissions;
    std::unique_ptr<PermissionWatch> watch;
    std::unique_ptr<HistoryStore> history;
};

} // namespace vesk
