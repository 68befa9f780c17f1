/*
 * Gives window tests a real AppState and Prefs over fakes, so a test changes a fake or a
 * preference and watches what the window does. Requests that would leave the window, to show the
 * Hub, paste or quit, are recorded in order for the test to compare.
 */
#pragma once

#include "state/AppState.h"
#include "state/Prefs.h"
#include "ui/hub/HubSection.h"
#include "ui/tray/StatusMenuActions.h"

#include "fakes/FakeDesktopSettings.h"
#include "fakes/FakeFloatingWindows.h"
#include "fakes/FakeLanguageAvailability.h"
#include "fakes/FakePermissionsProbe.h"
#include "fakes/FakeUpdateStatus.h"
#include "fakes/ManualClock.h"
#include "fakes/MemorySettingsStore.h"

#include <QStringList>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace vesk {

// Records which sections the Hub was asked for (nothing: the last one).
class RecordingHubOpener final : public HubOpener {
  public:
    void show(std::optional<HubSection> section = std::nullopt) override {
        requests.push_back(section);
    }
    std::vector<std::optional<HubSection>> requests;
};

class RecordingMenuActions final : public StatusMenuActions {
  public:
    void pasteLastTranscript() override { calls << QStringLiteral("paste"); }
    void quit() override { calls << QStringLiteral("quit"); }
    QStringList calls;
};

// The state and preferences the windows observe, over fakes; the pair is es/en.
class UiFixture : public ::testing::Test {
  protected:
    // Both are made in the body, when the fakes they use exist. Each is also declared after what
    // it is built over, so it is destroyed first; keep that order.
    UiFixture() {
        prefs = std::make_unique<Prefs>(store, QStringLiteral("ggml-base"));
        state = std::make_unique<AppState>(*prefs, permissions, languages, clock);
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
    RecordingHubOpener hub;
    RecordingMenuActions actions;
};

} // namespace vesk
