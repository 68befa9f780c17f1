#pragma once

#include "state/AppState.h"
#include "state/Prefs.h"

#include "fakes/FakeDesktopSettings.h"
#include "fakes/FakeFloatingWindows.h"
#include "fakes/FakeLanguageAvailability.h"
#include "fakes/FakePermissionsProbe.h"
#include "fakes/FakeUpdateStatus.h"
#include "fakes/ManualClock.h"
#include "fakes/MemorySettingsStore.h"

#include <memory>

namespace vesk {

// The core objects a window observes, over fakes, set to whatever a shot needs. The language
// pair is es/en, every permission granted, nothing pinned.
struct ShotWorld {
    ShotWorld() {
        prefs = std::make_unique<Prefs>(store, QStringLiteral("ggml-base"));
        languages.installed = {QStringLiteral("en-US"), QStringLiteral("es-ES")};
        state = std::make_unique<AppState>(*prefs, permissions, languages, clock);
        languages.finishScan();
    }

    MemorySettingsStore store;
    std::unique_ptr<Prefs> prefs;
    FakePermissionsProbe permissions;
    FakeLanguageAvailability languages;
    ManualClock clock;
    std::unique_ptr<AppState> state;
    FakeDesktopSettings desktop;
    FakeFloatingWindows floating;
    FakeUpdateStatus updates;
};

} // namespace vesk
