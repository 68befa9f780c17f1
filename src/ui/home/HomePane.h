#pragma once

#include "ui/home/ShortcutClashBanner.h"

#include <QScrollArea>

namespace vesk {

class AppState;
class ApplicationLauncher;
class GestureGuide;
class HistoryList;
class HistoryStore;
class HotKeyCenter;
class LanguageBanner;
class PermissionBanner;
class Permissions;
class Prefs;
class StatusCard;

// The Hub's first pane: the title, the banners for what is missing (shown only then), what
// Vesk is doing, the two gestures and the recent transcripts. Each block is its own widget fed
// by the shared objects' signals.
class HomePane : public QScrollArea {
    Q_OBJECT
  public:
    struct Collaborators {
        AppState& state;
        Prefs& prefs;
        HistoryStore& history;
        Permissions& permissions;
        ApplicationLauncher& launcher;
        // The shortcut-clash check; empty: the real check on this user's folders.
        ShortcutClashBanner::Check clashCheck;
        // Opens the walkthrough (offered by the status card until it is finished).
        std::function<void()> showWalkthrough = {};
        // The running hotkeys, to name the key the desktop really bound; null: the chosen key.
        const HotKeyCenter* keys = nullptr;
    };

    explicit HomePane(const Collaborators& with, QWidget* parent = nullptr);

    // The compact card that offers the Whisper engine, under the language banner's buttons.
    void setWhisperCard(QWidget* card);

    PermissionBanner* permissionBanner() const { return permissionBanner_; }
    LanguageBanner* languageBanner() const { return languageBanner_; }
    ShortcutClashBanner* clashBanner() const { return clashBanner_; }
    StatusCard* statusCard() const { return statusCard_; }
    GestureGuide* gestureGuide() const { return gestureGuide_; }
    HistoryList* historyList() const { return historyList_; }

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    PermissionBanner* permissionBanner_;
    LanguageBanner* languageBanner_;
    ShortcutClashBanner* clashBanner_;
    StatusCard* statusCard_;
    GestureGuide* gestureGuide_;
    HistoryList* historyList_;
    bool clashChecked_ = false;
};

} // namespace vesk
