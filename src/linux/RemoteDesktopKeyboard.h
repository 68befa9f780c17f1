#pragma once

#include "platform/InsertionBackend.h"

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace vesk {

// Key presses through the desktop's RemoteDesktop portal (org.freedesktop.portal.RemoteDesktop),
// the way GNOME and KDE let a program type into other windows under Wayland, where they offer no
// virtual keyboard. The desktop asks the user once, in a dialog of its own, whether Vesk may
// control the keyboard; its answer comes with a restore token, kept in `tokenFile`, which lets
// later sessions start without the dialog. A refused dialog turns this way off until Vesk
// restarts: the user is not asked again in the same run.
//
// The portal takes key symbols, which the desktop looks up in the active layout: characters
// the layout has no key for cannot be typed, and a text holding one is refused before any key
// is sent, so that the next way of writing takes it whole.
//
// Talks to the portal on a connection of its own, registered with the host registry first (see
// PortalKeySource). Main thread.
class RemoteDesktopKeyboard final : public QObject {
    Q_OBJECT
  public:
    // The longest type() waits for the session: the first time the desktop shows its dialog,
    // and the user reads it.
    static constexpr std::chrono::milliseconds kConsentPatience{30000};
    // At most this many characters are typed before the window is given time to catch up.
    static constexpr int kBatch = 16;

    // Whether the active layout has a key for a key symbol.
    using LayoutHas = std::function<bool(uint32_t keysym)>;

    RemoteDesktopKeyboard(QDBusConnection bus, QString tokenFile, QObject* parent = nullptr);
    ~RemoteDesktopKeyboard() override;

    // A private connection to the session bus for the portal.
    static QDBusConnection connectSessionBus();

    // Registers Vesk with the portal's host registry (once, before anything else) and tells
    // whether the desktop offers RemoteDesktop with a keyboard. Waits for the portal up to two
    // seconds.
    bool probe();
    // The portal's RemoteDesktop version from probe(); 0 when it has none.
    uint portalVersion() const { return version_; }

    // Which key symbols the active layout has. Without it, the key symbols layouts carry are
    // assumed: those with a name of their own (Latin, Greek, Cyrillic, ...), not the bare
    // Unicode ones that emoji and rarer characters map to.
    void setLayout(LayoutHas layoutHas) { layoutHas_ = std::move(layoutHas); }

    // Starts the session in the background when that needs no dialog (a token from last time).
    void openIfAllowedBefore();
    // Opens the session when it is not open yet and waits for it up to kConsentPatience.
    // False, with problem() saying why, when it did not start.
    bool ensureStarted();

    // Asks for the desktop's clipboard in the sessions to come (the portal takes the request
    // only before a session starts). Whether the desktop allowed it, once started.
    void requestClipboard() { wantClipboard_ = true; }
    bool clipboardEnabled() const { return state_ == State::started && clipboardEnabled_; }

    // The bus and the session, for the portal's other interfaces; the session is empty until
    // the desktop made one.
    QDBusConnection& bus() { return bus_; }
    QString session() const { return session_; }

    // Why keys cannot be sent, or empty when they can (or may once the session starts).
    QString problem() const { return problem_; }
    // The session has started: keys go through at once.
    bool started() const { return state_ == State::started; }
    // The user refused the desktop's dialog in this run.
    bool refused() const { return state_ == State::refused; }

    using CatchUp = std::function<void(const QString& typedSoFar)>;
    // Types `text`, a Return key press between lines; after each batch of characters `catchUp`
    // (when given) waits until the window shows the text typed so far. Opens the session first
    // when needed, waiting for the user's consent up to kConsentPatience.
    WriteResult type(const QString& text, const CatchUp& catchUp = {});
    // Presses `keysym` while holding Control, and Shift too when `shift`.
    WriteResult shortcut(bool shift, uint32_t keysym);

    // The key symbols that type `text` (Return for a line break, Tab for a tab), or the first
    // character the layout has no key for.
    static std::optional<std::vector<uint32_t>>
    keysymsFor(const QString& text, const LayoutHas& layoutHas, char32_t* missing = nullptr);
    // Key symbols with a name of their own, which layouts carry.
    static bool namedKeysym(uint32_t keysym);

  signals:
    // The session started, or failed, or was refused.
    void stateChanged();

  private slots:
    void onSessionCreated(uint response, const QVariantMap& results);
    void onDevicesSelected(uint response, const QVariantMap& results);
    void onStarted(uint response, const QVariantMap& results);
    void onSessionClosed();

  private:
    enum class State { closed, opening, started, refused };

    void registerApp();
    void open();
    void request(const QString& method, QList<QVariant> arguments, QVariantMap options,
                 const char* slot);
    void endRequest();
    bool endedBadly(uint response, const QString& step);
    void fail(const QString& problem, State state);
    void closeSession();
    QString nextToken();
    QString readToken() const;
    void keepToken(const QString& token);
    bool press(uint32_t keysym, bool down);
    bool tap(uint32_t keysym);

    QDBusConnection bus_;
    QString tokenFile_;
    LayoutHas layoutHas_;
    bool registered_ = false;
    bool wantClipboard_ = false;
    bool clipboardEnabled_ = false;
    uint version_ = 0;
    State state_ = State::closed;
    QString problem_;
    QString session_;
    QString pendingPath_, pendingSlot_;
    int tokens_ = 0;
};

} // namespace vesk
