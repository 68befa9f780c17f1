#pragma once

#include "app/DictationWindows.h"
#include "ui/tray/StatusMenuActions.h"

#include <functional>
#include <memory>

namespace vesk {

class AppState;
class DesktopSettings;
class FloatingBarController;
class FloatingWindows;
class HubOpener;
class Prefs;
class StatusItemController;
class TrayHostWatch;
class UpdateStatus;

// The running app's tray item and floating bar, and what the dictation and the menu ask of
// them: the bar shows while a dictation runs (or always, as the user chooses), the Hub opens
// through the one HubOpener, and the menu's "Paste last transcript" and "Quit Vesk" go to the
// app. Main thread only.
class AppWindows final : public DictationWindows, public StatusMenuActions {
  public:
    struct Collaborators {
        AppState& state;
        Prefs& prefs;
        HubOpener& hub;
        UpdateStatus& updates;
        DesktopSettings& desktop;
        FloatingWindows& floating;
        // Writes the last transcript again (the dictation controller, made after the windows).
        std::function<void()> pasteLastTranscript;
        // Ends the app's event loop.
        std::function<void()> quit;
    };

    explicit AppWindows(Collaborators collaborators);
    ~AppWindows() override;

    // Puts the status item in the tray. Without a tray the floating bar stays up, and its
    // right-click menu is the same menu; so it does while a panel that shows the item over D-Bus
    // is gone, until it comes back.
    void installStatusItem();

    // DictationWindows
    void onBarVisibilityChange(bool visible) override;
    void showHubOnHome() override;

    // StatusMenuActions
    void pasteLastTranscript() override;
    void quit() override;

    StatusItemController& statusItem() { return *statusItem_; }
    FloatingBarController& bar() { return *bar_; }

  private:
    // Keeps the bar up (no tray, or the tray gone), or lets it follow the dictations again.
    void keepBarShown(bool keep);

    HubOpener& hub_;
    std::function<void()> pasteLastTranscript_;
    std::function<void()> quit_;
    std::unique_ptr<StatusItemController> statusItem_;
    std::unique_ptr<FloatingBarController> bar_;
    std::unique_ptr<TrayHostWatch> trayHost_;
};

} // namespace vesk
