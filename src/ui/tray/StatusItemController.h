#pragma once

#include "base/Phase.h"

#include <QColor>
#include <QIcon>
#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>
#include <optional>

class QAction;
class QSystemTrayIcon;

namespace vesk {

class AppState;
class HubOpener;
class Prefs;
class StatusMenuActions;
class UpdateStatus;

// Vesk's item in the panel's tray: the glyph coloured by the dictation phase, a tooltip that says
// what is going on, a dot on the glyph while an update waits, and the menu through which the user
// opens the Hub, writes the last transcript again, toggles the floating bar, pins the language
// that a double-hold writes, checks for updates and quits. The menu also serves desktops without
// a tray, from the floating bar. Main thread only.
class StatusItemController : public QObject {
    Q_OBJECT
  public:
    StatusItemController(AppState& state, Prefs& prefs, HubOpener& hub, UpdateStatus& updates,
                         StatusMenuActions& actions, QObject* parent = nullptr);
    ~StatusItemController() override;

    // Puts the item in the tray (once). Without a tray on the desktop nothing shows, but the
    // menu and the item's look still follow the state.
    void install();
    bool installed() const { return tray_ != nullptr; }

    // The menu; its titles, checks and enabled states are set each time it opens.
    QMenu& menu() { return menu_; }

    // The floating bar stays shown whatever the user chooses (no tray: its menu is the only
    // one). "Show bar" then shows it checked, and cannot be unchecked.
    void setBarKeptShown(bool kept);

    // What the item shows now: the phase's colour (none: the panel's own ink), the tooltip,
    // whether the update dot is drawn, and the icon drawn from them.
    std::optional<QColor> tint() const { return tint_; }
    QString toolTip() const { return toolTip_; }
    bool badge() const { return badge_; }
    QIcon icon() const { return icon_; }

    // The colour and tooltip for a phase, with the first missing permission and the last error.
    struct Look {
        std::optional<QColor> tint;
        QString toolTip;
    };
    static Look lookFor(Phase phase, const std::optional<QString>& missingPermission,
                        const std::optional<QString>& lastError);

  private:
    enum class Output { followSettings, languageA, languageB };

    void makeMenu();
    void apply();
    void refreshIcon();
    void refreshMenu();
    void pickOutput(Output output);
    void toggleBar();

    AppState& state_;
    Prefs& prefs_;
    HubOpener& hub_;
    UpdateStatus& updates_;
    StatusMenuActions& actions_;

    QMenu menu_;
    QAction* showBar_ = nullptr;
    QAction* followSettings_ = nullptr;
    QAction* languageA_ = nullptr;
    QAction* languageB_ = nullptr;
    QAction* checkForUpdates_ = nullptr;
    std::unique_ptr<QSystemTrayIcon> tray_;
    bool barKeptShown_ = false;

    std::optional<QColor> tint_;
    QString toolTip_;
    bool badge_ = false;
    QIcon icon_;
};

} // namespace vesk
