#pragma once

#include "platform/KeyEventSource.h"
#include "platform/Scheduler.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace vesk {

// Keys a Wayland desktop binds for Vesk through its GlobalShortcuts portal
// (org.freedesktop.portal.GlobalShortcuts). Under Wayland no program sees the whole keyboard;
// instead the desktop binds shortcuts an application asks for and says when one goes down
// (Activated) and up (Deactivated). This source asks for one shortcut per wanted key, "hold"
// and "hands-free", and reports them as that key's keycode going down and up, so the hotkey
// center treats them as the keys themselves.
//
// No portal binds a bare modifier usefully (GNOME refuses one, KDE fires it on release only), so
// the shortcuts prefer keys nobody types with (Pause, Scroll Lock); the desktop may let the user
// pick another, and boundTrigger() gives the desktop's name for the key it really bound.
//
// Some desktops (Plasma 5) never send Deactivated. A second Activated while the key is down,
// too late to be the key's auto-repeat, from a desktop that never sent Deactivated, turns the
// source to toggling: each press then goes down, and the next comes up (pressesOnly()). A
// Deactivated turns it back to holding.
//
// Talks to the portal on a connection of its own: the app id must be registered with the
// portal's host registry before any other call on that connection, and Qt may have asked the
// portal for its settings on the shared one already.
class PortalKeySource final : public KeyEventSource {
    Q_OBJECT
  public:
    // Another Activated within this time of the last one, while the key is down, is the key's
    // auto-repeat (repeat delays are at most about 660 ms), not a new press.
    static constexpr Duration kRepeatWindow{1000};
    // The shortcut ids and the keys preferred for them.
    static constexpr const char* kHoldId = "hold";
    static constexpr const char* kHandsFreeId = "hands-free";
    static constexpr const char* kHoldTrigger = "Pause";
    static constexpr const char* kHandsFreeTrigger = "Scroll_Lock";
    // The token of every shortcut session, the same in every run: a desktop may keep what it
    // binds under the session's token (Plasma names its shortcut group after it), and a token of
    // this run only would leave the next run a group of its own with the key already taken.
    static constexpr const char* kSessionToken = "vesk";

    // A private connection to the session bus for the portal, and its end once no source uses
    // it.
    static QDBusConnection connectSessionBus();
    static void disconnectSessionBus();

    PortalKeySource(Scheduler& scheduler, QDBusConnection bus, QObject* parent = nullptr);
    ~PortalKeySource() override;

    // Registers Vesk with the portal's host registry (once, before anything else) and tells
    // whether the desktop offers GlobalShortcuts. Waits for the portal up to two seconds.
    bool probe();
    // The portal's GlobalShortcuts version from probe(); 0 when it has none.
    uint portalVersion() const { return version_; }
    // Starts out toggling: the desktop is known to send no Deactivated.
    void expectPressesOnly();

    bool start() override;
    void stop() override;
    bool isRunning() const override { return running_; }
    QString name() const override { return QStringLiteral("GlobalShortcuts portal"); }
    QString problem() const override { return problem_; }
    void setWantedKeys(const WantedKeys& keys) override;
    QString boundTrigger(int keycode) const override;
    bool pressesOnly() const override { return pressesOnly_; }
    bool bindingPending() const override { return running_ && problem_.isEmpty() && !bound_; }

    // The session the portal made, empty until it answered.
    QString session() const { return session_; }

  private slots:
    void onActivated(const QDBusMessage& message);
    void onDeactivated(const QDBusMessage& message);
    void onShortcutsChanged(const QDBusMessage& message);
    void onSessionClosed(const QDBusMessage& message);
    void onSessionCreated(uint response, const QVariantMap& results);
    void onShortcutsBound(uint response, const QVariantMap& results);

  private:
    struct Shortcut {
        int keycode = 0;
        bool down = false;
        Duration lastActivated{};
        bool activatedBefore = false;
        QString trigger; // the desktop's name for the key it bound
    };

    void registerApp();
    void createSession();
    void bindShortcuts();
    // Calls `method` asynchronously with a request handle whose Response goes to `slot`.
    void request(const QString& method, QList<QVariant> arguments, QVariantMap options,
                 const char* slot);
    void endRequest(const char* slot);
    void subscribe(bool on);
    void closeSession();
    void fail(const QString& problem);
    void readTriggers(const QVariant& shortcuts);
    QStringList shortcutIds() const;
    QVariant shortcutRequest() const;
    QString nextToken();
    Shortcut* shortcut(const QDBusMessage& message);
    void press(const QString& id, Shortcut& key);
    void setPressesOnly(bool on);

    Scheduler& scheduler_;
    QDBusConnection bus_;
    bool registered_ = false;
    uint version_ = 0;
    bool running_ = false;
    QString problem_;
    WantedKeys wanted_;
    QHash<QString, Shortcut> shortcuts_;
    QString session_;
    QHash<QString, QString> pendingRequests_; // slot -> request path
    bool deactivatedSeen_ = false;
    bool pressesOnly_ = false;
    // The desktop answered BindShortcuts with its keys.
    bool bound_ = false;
    int tokens_ = 0;
    bool staleGroupsReleased_ = false;
};

} // namespace vesk
