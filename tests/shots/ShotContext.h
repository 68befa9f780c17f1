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

#include <QDir>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

namespace vesk {

// The core objects a picture of a window is made from, over fakes, and where the pictures go.
// Each picture is taken twice, light and dark.
class ShotContext {
  public:
    explicit ShotContext(QString folder);

    MemorySettingsStore store;
    Prefs prefs;
    FakePermissionsProbe probe;
    FakeLanguageAvailability languages;
    ManualClock clock;
    FakeDesktopSettings desktop;
    FakeApplicationLauncher launcher;
    std::unique_ptr<AppState> state;
    std::unique_ptr<Permissions> permissions;
    std::unique_ptr<PermissionWatch> watch;
    std::unique_ptr<HistoryStore> history;

    // Back to the start: everything granted and installed, empty history, idle.
    void reset();
    void grant(bool microphone, bool speech, bool accessibility);

    // Renders `widget` (its window laid out and shown offscreen) to <folder>/<name>-light.png
    // and <name>-dark.png; `arrange` runs after each theme is applied.
    void shoot(const QString& name, QWidget& widget, const std::function<void()>& arrange = {});

  private:
    QString folder_;
    QDir historyFolder_;
};

class HubWindowController;

// The Hub built as the app builds it: the Home pane (with `clash` as its shortcut-clash check,
// no clash when empty) and placeholders for the other sections.
std::unique_ptr<HubWindowController> makeShotHub(ShotContext& context,
                                                 std::function<bool(bool)> clash = {});

// Nothing is shown by these; each writes its window's pictures.
void renderHubShots(ShotContext& context);
void renderHomeShots(ShotContext& context);
void renderOnboardingShots(ShotContext& context);

} // namespace vesk
