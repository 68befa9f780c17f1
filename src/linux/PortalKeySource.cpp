/*
 * Turns the shortcut signals of the desktop's GlobalShortcuts portal into key-down and key-up
 * reports. start() subscribes to the signals and asks for a session; the answer to that leads to
 * the binding request, and the answer to the binding brings the names of the keys. These steps are
 * asynchronous, so what goes wrong in them is kept in `problem_` and announced with
 * bindingChanged(). Activations are matched to a shortcut by session and id. Some desktops send no
 * releases, so press() and onDeactivated() learn from the signals which kind this is and keep it
 * in `pressesOnly_`.
 */
#include "linux/PortalKeySource.h"

#include "linux/DesktopPortal.h"
#include "linux/PlasmaShortcutGroups.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QLoggingCategory>

#include <utility>

namespace vesk {

// One entry of the portal's a(sa{sv}) shortcut lists: an id and its options ("description",
// "preferred_trigger" asked; "trigger_description" answered).
struct PortalShortcut {
    QString id;
    QVariantMap options;
};

// The id and then the options inside one structure give the D-Bus type (sa{sv}). The reading
// operator below must take them in the same order.
QDBusArgument& operator<<(QDBusArgument& argument, const PortalShortcut& shortcut) {
    argument.beginStructure();
    argument << shortcut.id << shortcut.options;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, PortalShortcut& shortcut) {
    argument.beginStructure();
    argument >> shortcut.id >> shortcut.options;
    argument.endStructure();
    return argument;
}

} // namespace vesk

// The macro specialises a Qt template and must stand at global scope, which is why the namespace
// is closed around it.
Q_DECLARE_METATYPE(vesk::PortalShortcut)

namespace vesk {

Q_LOGGING_CATEGORY(lcPortalKeys, "vesk.keys")

namespace {

using namespace DesktopPortal;

const QString kShortcutsInterface = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");
// A name of its own gives the source a connection apart from Qt's shared session bus;
// disconnectSessionBus() closes it by the same name.
const QString kShortcutsConnectionName = QStringLiteral("vesk-portal-keys");
// Where the answers to the two requests go.
const char* const kShortcutsSessionCreated = SLOT(onSessionCreated(uint, QVariantMap));
// These strings also serve as the keys of `pendingRequests_`, from where they are handed back to
// disconnect(), so they must stay exactly as connected.
const char* const kShortcutsBound = SLOT(onShortcutsBound(uint, QVariantMap));

// A nested D-Bus value usually arrives still packed in a QDBusArgument and is unpacked here;
// otherwise the variant is converted, which gives an empty list for an unrelated type.
QList<PortalShortcut> shortcutList(const QVariant& value) {
    QList<PortalShortcut> list;
    if (value.userType() == qMetaTypeId<QDBusArgument>())
        value.value<QDBusArgument>() >> list;
    else
        list = value.value<QList<PortalShortcut>>();
    return list;
}

// Response codes of a portal request.
QString refusal(uint response) {
    // Callers have already ruled out 0, which means success. A response of 2, for example, takes
    // the second sentence and ends in "(response 2)".
    return response == 1
               ? QStringLiteral("the desktop's shortcut dialog was cancelled")
               : QStringLiteral("the desktop refused the shortcuts (response %1)").arg(response);
}

} // namespace

QDBusConnection PortalKeySource::connectSessionBus() {
    return QDBusConnection::connectToBus(QDBusConnection::SessionBus, kShortcutsConnectionName);
}

void PortalKeySource::disconnectSessionBus() {
    QDBusConnection::disconnectFromBus(kShortcutsConnectionName);
}

PortalKeySource::PortalKeySource(Scheduler& scheduler, QDBusConnection bus, QObject* parent)
    : KeyEventSource(parent), scheduler_(scheduler), bus_(std::move(bus)) {
    // Qt can only send and read these types over D-Bus once they are registered, so this comes
    // before any request.
    qDBusRegisterMetaType<PortalShortcut>();
    qDBusRegisterMetaType<QList<PortalShortcut>>();
}

PortalKeySource::~PortalKeySource() {
    stop();
}

void PortalKeySource::registerApp() {
    if (registered_ || !bus_.isConnected())
        return;
    // Set before the call, so each source registers once, however often probe() and start() run.
    registered_ = true;
    DesktopPortal::registerApp(bus_);
}

bool PortalKeySource::probe() {
    if (!bus_.isConnected()) {
        problem_ = QStringLiteral("no session bus");
        return false;
    }
    registerApp();
    // A value that is missing or no number becomes 0 here, which counts as no portal.
    version_ =
        DesktopPortal::property(bus_, kShortcutsInterface, QStringLiteral("version")).toUInt();
    if (version_ == 0)
        problem_ = QStringLiteral("the desktop offers no GlobalShortcuts portal");
    return version_ > 0;
}

// A first assumption only: the first release signal for one of the shortcuts switches it off again
// in onDeactivated().
void PortalKeySource::expectPressesOnly() {
    setPressesOnly(true);
}

// True means only that the asking has begun. A refusal by the user or the desktop comes later,
// through `problem_` and bindingChanged().
bool PortalKeySource::start() {
    if (running_)
        return true;
    if (!bus_.isConnected()) {
        problem_ = QStringLiteral("no session bus");
        return false;
    }
    registerApp();
    problem_.clear();
    bound_ = false;
    running_ = true;
    // Subscribed before the session is asked for, so that no signal of the new session is missed.
    subscribe(true);
    // Once per source: the restarts of setWantedKeys() do not repeat it.
    if (!staleGroupsReleased_) {
        staleGroupsReleased_ = true;
        const QStringList released = PlasmaShortcutGroups::releaseStaleGroups(bus_);
        if (!released.isEmpty()) {
            qCInfo(lcPortalKeys).noquote()
                << "Released the keys of shortcut groups earlier runs left behind:"
                << released.join(QStringLiteral(", "));
        }
    }
    createSession();
    return true;
}

// Held keys are let go even when the source is not running. What was learnt about releases stays,
// so a restart need not find it out again.
void PortalKeySource::stop() {
    releaseAll();
    for (Shortcut& key : shortcuts_)
        key.down = false;
    if (!running_)
        return;
    running_ = false;
    // Each request listens on a path of its own, so each is disconnected by its stored path and
    // slot.
    for (auto it = pendingRequests_.cbegin(); it != pendingRequests_.cend(); ++it) {
        bus_.disconnect(kService, it.value(), kRequest, QStringLiteral("Response"), this,
                        it.key().toLatin1().constData());
    }
    pendingRequests_.clear();
    closeSession();
    subscribe(false);
}

void PortalKeySource::subscribe(bool on) {
    // One list of signals for both directions keeps connecting and disconnecting matched.
    const auto link = [this, on](const char* signal, const char* slot) {
        if (on)
            bus_.connect(kService, kPath, kShortcutsInterface, QLatin1String(signal), this, slot);
        else
            bus_.disconnect(kService, kPath, kShortcutsInterface, QLatin1String(signal), this,
                            slot);
    };
    link("Activated", SLOT(onActivated(QDBusMessage)));
    link("Deactivated", SLOT(onDeactivated(QDBusMessage)));
    link("ShortcutsChanged", SLOT(onShortcutsChanged(QDBusMessage)));
}

void PortalKeySource::closeSession() {
    if (session_.isEmpty())
        return;
    // Unsubscribed before the session is closed, or our own closing could come back as the desktop
    // revoking the shortcuts.
    bus_.disconnect(kService, session_, kSession, QStringLiteral("Closed"), this,
                    SLOT(onSessionClosed(QDBusMessage)));
    bus_.asyncCall(
        QDBusMessage::createMethodCall(kService, session_, kSession, QStringLiteral("Close")));
    session_.clear();
    // Quietly: the next session's answer names its keys, and at quitting nobody needs to know.
    for (Shortcut& key : shortcuts_)
        key.trigger.clear();
}

// The order is fixed, hold before hands-free, so setWantedKeys() can compare two lists directly.
QStringList PortalKeySource::shortcutIds() const {
    QStringList ids;
    if (wanted_.hold)
        ids << QString::fromLatin1(kHoldId);
    if (wanted_.handsFree)
        ids << QString::fromLatin1(kHandsFreeId);
    return ids;
}

void PortalKeySource::setWantedKeys(const WantedKeys& keys) {
    if (keys == wanted_)
        return;
    const QStringList before = shortcutIds();
    // Let go before the table is replaced, while the entries still carry the keycodes that were
    // reported as down.
    releaseAll();
    wanted_ = keys;
    const QHash<QString, Shortcut> old = std::exchange(shortcuts_, {});
    const auto keep = [&](const char* id, const std::optional<int>& keycode) {
        if (!keycode)
            return;
        // An id that was there before keeps its trigger and the time of its last activation; a new
        // one starts from defaults.
        Shortcut key = old.value(QString::fromLatin1(id));
        key.keycode = *keycode;
        key.down = false;
        shortcuts_.insert(QString::fromLatin1(id), key);
    };
    keep(kHoldId, wanted_.hold);
    keep(kHandsFreeId, wanted_.handsFree);
    // Another set of shortcuts needs a session of its own: the desktop binds them per session.
    if (running_ && shortcutIds() != before) {
        stop();
        start();
    }
}

// Until the desktop names the key it bound, the key asked for is the best guess: the chosen
// key itself is never asked for.
QString PortalKeySource::boundTrigger(int keycode) const {
    for (auto key = shortcuts_.cbegin(); key != shortcuts_.cend(); ++key) {
        if (key->keycode != keycode)
            continue;
        // Empty before the desktop has answered, and again after closeSession().
        if (!key->trigger.isEmpty())
            return key->trigger;
        return key.key() == QLatin1String(kHoldId) ? QStringLiteral("Pause")
                                                   : QStringLiteral("Scroll Lock");
    }
    return {};
}

QString PortalKeySource::nextToken() {
    // Process 4242 gets "vesk4242_1", then "vesk4242_2": the number keeps this source's requests
    // apart, the process id those of another run.
    return QStringLiteral("vesk%1_%2").arg(QCoreApplication::applicationPid()).arg(++tokens_);
}

// Sends one portal request whose outcome comes later as a Response signal on the request's own
// path. That path follows from the token, so it is known before the call. Only one request per
// slot can be pending, since the slot is the key it is stored under.
void PortalKeySource::request(const QString& method, QList<QVariant> arguments, QVariantMap options,
                              const char* slot) {
    const QString token = nextToken();
    const QString path = requestPath(bus_, token);
    // Listening before calling: the answer may come before the call returns.
    bus_.connect(kService, path, kRequest, QStringLiteral("Response"), this, slot);
    pendingRequests_.insert(QString::fromLatin1(slot), path);
    options.insert(QStringLiteral("handle_token"), token);
    arguments << options;
    QDBusMessage call =
        QDBusMessage::createMethodCall(kService, kPath, kShortcutsInterface, method);
    call.setArguments(arguments);
    // Does not block the event loop. The timeout covers only the reply to the call itself, not the
    // time the user takes over a dialog.
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call, kCallTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, watcher, method, slot = QString::fromLatin1(slot)] {
                watcher->deleteLater();
                // With nothing listed under the slot, the request was already answered or was
                // dropped by stop(), and the error has nothing left to end.
                if (!watcher->isError() || !pendingRequests_.contains(slot))
                    return;
                endRequest(slot.toLatin1().constData());
                fail(QStringLiteral("the portal's %1 failed: %2")
                         .arg(method, watcher->error().message()));
            });
}

// Does nothing when the slot has no pending request, as take() then gives an empty path.
void PortalKeySource::endRequest(const char* slot) {
    const QString path = pendingRequests_.take(QString::fromLatin1(slot));
    if (!path.isEmpty())
        bus_.disconnect(kService, path, kRequest, QStringLiteral("Response"), this, slot);
}

void PortalKeySource::fail(const QString& problem) {
    // Stored before the signal, so that a listener can read the reason at once.
    problem_ = problem;
    emit bindingChanged();
}

// The shortcuts asked for: the desktop shows their descriptions in its dialog and settings.
QVariant PortalKeySource::shortcutRequest() const {
    QList<PortalShortcut> list;
    for (const QString& id : shortcutIds()) {
        const bool hold = id == QLatin1String(kHoldId);
        list.append({id,
                     {{QStringLiteral("description"),
                       hold ? tr("Dictate while held")
                            : tr("Dictate hands-free: press to start, press again to finish")},
                      {QStringLiteral("preferred_trigger"),
                       QString::fromLatin1(hold ? kHoldTrigger : kHandsFreeTrigger)}}});
    }
    return QVariant::fromValue(list);
}

void PortalKeySource::createSession() {
    if (shortcuts_.isEmpty())
        return;
    // The shortcuts go into CreateSession's options too: some portals (KDE's) bind only those.
    request(QStringLiteral("CreateSession"), {},
            {{QStringLiteral("session_handle_token"), QString::fromLatin1(kSessionToken)},
             {QStringLiteral("shortcuts"), shortcutRequest()}},
            kShortcutsSessionCreated);
}

void PortalKeySource::onSessionCreated(uint response, const QVariantMap& results) {
    // Ended before the checks, so the subscription to this one answer goes whatever the outcome.
    endRequest(kShortcutsSessionCreated);
    if (!running_)
        return;
    if (response != 0) {
        fail(refusal(response));
        return;
    }
    session_ = objectPath(results.value(QStringLiteral("session_handle")));
    if (session_.isEmpty()) {
        fail(QStringLiteral("the portal made a session without a handle"));
        return;
    }
    bus_.connect(kService, session_, kSession, QStringLiteral("Closed"), this,
                 SLOT(onSessionClosed(QDBusMessage)));
    bindShortcuts();
}

void PortalKeySource::bindShortcuts() {
    // The session must travel as a D-Bus object path; a plain QString would be sent as another
    // type.
    request(QStringLiteral("BindShortcuts"),
            {QVariant::fromValue(QDBusObjectPath(session_)), shortcutRequest(), QString()}, {},
            kShortcutsBound);
}

void PortalKeySource::onShortcutsBound(uint response, const QVariantMap& results) {
    endRequest(kShortcutsBound);
    if (!running_)
        return;
    if (response != 0) {
        fail(refusal(response));
        return;
    }
    bound_ = true;
    readTriggers(results.value(QStringLiteral("shortcuts")));
    // Emitted even when no trigger changed, because `bound_` did; listeners may therefore hear
    // twice for one answer.
    emit bindingChanged();
}

// Ids that are not wanted are skipped, and a shortcut the list leaves out keeps the trigger it
// had.
void PortalKeySource::readTriggers(const QVariant& shortcuts) {
    bool changed = false;
    for (const PortalShortcut& bound : shortcutList(shortcuts)) {
        auto key = shortcuts_.find(bound.id);
        if (key == shortcuts_.end())
            continue;
        const QString trigger =
            bound.options.value(QStringLiteral("trigger_description")).toString();
        changed = changed || key->trigger != trigger;
        key->trigger = trigger;
    }
    if (changed)
        emit bindingChanged();
}

void PortalKeySource::onShortcutsChanged(const QDBusMessage& message) {
    const QList<QVariant> arguments = message.arguments();
    if (arguments.size() >= 2 && objectPath(arguments.at(0)) == session_)
        readTriggers(arguments.at(1));
}

void PortalKeySource::onSessionClosed(const QDBusMessage&) {
    // The desktop ended the session (the user revoked it): no key will come any more.
    releaseAll();
    // With no session, shortcut() turns away activations that still arrive.
    session_.clear();
    fail(QStringLiteral("the desktop closed the shortcut session"));
}

// Null for a signal of another session, one with too few arguments or an unknown id. The pointer
// leads into `shortcuts_` and holds only until that table changes.
PortalKeySource::Shortcut* PortalKeySource::shortcut(const QDBusMessage& message) {
    const QList<QVariant> arguments = message.arguments();
    if (session_.isEmpty() || arguments.size() < 2 || objectPath(arguments.at(0)) != session_)
        return nullptr;
    auto key = shortcuts_.find(arguments.at(1).toString());
    return key == shortcuts_.end() ? nullptr : &*key;
}

// The signals' timestamps are ignored: their units differ between desktops. Vesk's clock
// times the presses.
void PortalKeySource::onActivated(const QDBusMessage& message) {
    Shortcut* key = shortcut(message);
    if (!key)
        return;
    // Argument 1 is there: shortcut() returns null for a shorter message.
    press(message.arguments().at(1).toString(), *key);
}

// Decides what one activation means: a press, an auto-repeat, or, on a desktop without releases,
// the end of an earlier press.
void PortalKeySource::press(const QString& id, Shortcut& key) {
    const Duration now = scheduler_.clock().now();
    const bool soon = key.activatedBefore && now - key.lastActivated < kRepeatWindow;
    // Renewed by repeats too, so the window runs from the latest activation. If it were 500 ms and
    // repeats came every 30 ms, a key held for 10 s would still be one press.
    key.lastActivated = now;
    key.activatedBefore = true;
    const bool handsFree = id == QLatin1String(kHandsFreeId);
    if (pressesOnly_) {
        if (soon) // the key's auto-repeat
            return;
        // A hands-free press is a whole gesture; a hold-key press goes down or comes up.
        if (handsFree) {
            report(key.keycode, true);
            report(key.keycode, false);
            return;
        }
        // The hold key becomes a switch: the first press reports down and dictation lasts until
        // the next press reports up.
        key.down = !key.down;
        report(key.keycode, key.down);
        return;
    }
    if (!key.down) {
        key.down = true;
        report(key.keycode, true);
        return;
    }
    // Activated again while down: the key's auto-repeat, or a lost release of a desktop that
    // sends them. Otherwise this desktop sends no releases, and this press ends the last one.
    if (soon || deactivatedSeen_)
        return;
    // Reached by a later activation of a key still down when no release has ever been seen. The up
    // report ends the earlier press; for hands-free this press is also a new gesture, so two
    // presses give down, then up, down, up.
    setPressesOnly(true);
    key.down = false;
    report(key.keycode, false);
    if (handsFree) {
        report(key.keycode, true);
        report(key.keycode, false);
    }
}

void PortalKeySource::onDeactivated(const QDBusMessage& message) {
    Shortcut* key = shortcut(message);
    if (!key)
        return;
    // Nothing here clears it: one release is proof for the source's lifetime that this desktop
    // sends them.
    deactivatedSeen_ = true;
    if (pressesOnly_)
        setPressesOnly(false);
    // A hands-free gesture reported whole has left `down` false, so its release does not report a
    // second key-up. A hold key switched on by its press is still down and comes up here.
    if (key->down) {
        key->down = false;
        report(key->keycode, false);
    }
}

void PortalKeySource::setPressesOnly(bool on) {
    // Listeners hear only of a real change, so callers may set the same value again.
    if (pressesOnly_ == on)
        return;
    pressesOnly_ = on;
    emit bindingChanged();
}

} // namespace vesk
