/*
 * Opens a portal session through a chain of asynchronous requests, CreateSession, SelectDevices
 * and Start, where each answer's slot sends the next request, and then sends key presses as
 * blocking D-Bus calls. state_ decides what may happen next, and one request is pending at a time,
 * remembered by its path and slot. type() and shortcut() both go through ensureStarted(), which
 * runs a nested event loop until stateChanged() or a timeout. Failures leave their text in
 * problem_, which the write results carry to the caller.
 */
#include "linux/RemoteDesktopKeyboard.h"

#include "linux/DesktopPortal.h"

#include "base/AppFiles.h"
#include "linux/WaylandKeymap.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QEventLoop>
#include <QFile>
#include <QLoggingCategory>
#include <QTimer>

#include <xkbcommon/xkbcommon.h>

namespace vesk {

Q_DECLARE_LOGGING_CATEGORY(lcInsert)

namespace {

using namespace DesktopPortal;

const QString kRemoteDesktopInterface = QStringLiteral("org.freedesktop.portal.RemoteDesktop");
const QString kRemoteDesktopConnectionName = QStringLiteral("vesk-portal-remote-desktop");
// The device types of SelectDevices and Start's answer.
constexpr uint kKeyboard = 1;
// Until the user revokes it: the restore token then stays good across restarts.
constexpr uint kPersistent = 2;
// Kept as strings because the signature used to connect is needed again, through pendingSlot_, to
// disconnect.
const char* const kRemoteDesktopSessionCreated = SLOT(onSessionCreated(uint, QVariantMap));
const char* const kDevicesSelected = SLOT(onDevicesSelected(uint, QVariantMap));
const char* const kStarted = SLOT(onStarted(uint, QVariantMap));

} // namespace

RemoteDesktopKeyboard::RemoteDesktopKeyboard(QDBusConnection bus, QString tokenFile,
                                             QObject* parent)
    : QObject(parent), bus_(std::move(bus)), tokenFile_(std::move(tokenFile)),
      layoutHas_(&RemoteDesktopKeyboard::namedKeysym) {
}

// Stops listening for a pending answer, then asks the portal to close the session without waiting
// for the reply. No stateChanged() is emitted.
RemoteDesktopKeyboard::~RemoteDesktopKeyboard() {
    endRequest();
    closeSession();
}

// Qt shares connections by name: a second call with this name gives the same connection, not
// another one.
QDBusConnection RemoteDesktopKeyboard::connectSessionBus() {
    return QDBusConnection::connectToBus(QDBusConnection::SessionBus, kRemoteDesktopConnectionName);
}

// The flag is set before the call, so registration is tried once per object, whatever comes of it.
// Without a bus it stays unset, and a later call can still register.
void RemoteDesktopKeyboard::registerApp() {
    if (registered_ || !bus_.isConnected())
        return;
    registered_ = true;
    DesktopPortal::registerApp(bus_);
}

bool RemoteDesktopKeyboard::probe() {
    if (!bus_.isConnected()) {
        problem_ = QStringLiteral("no session bus");
        return false;
    }
    registerApp();
    // A value that cannot be converted to a number gives 0, which counts as no portal.
    version_ =
        DesktopPortal::property(bus_, kRemoteDesktopInterface, QStringLiteral("version")).toUInt();
    if (version_ == 0) {
        problem_ = QStringLiteral("the desktop offers no RemoteDesktop portal");
        return false;
    }
    // The device types are bits: 3 & 1 is 1, so the keyboard is among them, while 2 & 1 is 0 and
    // the portal is of no use here.
    if (!(DesktopPortal::property(bus_, kRemoteDesktopInterface,
                                  QStringLiteral("AvailableDeviceTypes"))
              .toUInt() &
          kKeyboard)) {
        problem_ = QStringLiteral("the desktop's RemoteDesktop portal offers no keyboard");
        // Back to 0, so that portalVersion() does not announce a portal that cannot type.
        version_ = 0;
        return false;
    }
    problem_.clear();
    return true;
}

// Does not wait for the session: open() sends the first request, and the outcome comes later with
// stateChanged().
void RemoteDesktopKeyboard::openIfAllowedBefore() {
    if (state_ == State::closed && !readToken().isEmpty())
        open();
}

// A missing or unreadable file gives an empty text, which the callers take as having no token.
// Trimming removes the newline that keepToken() writes.
QString RemoteDesktopKeyboard::readToken() const {
    QFile file(tokenFile_);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.read(4096)).trimmed();
}

// An empty token leaves the stored one in place, and an unchanged one is not written again.
void RemoteDesktopKeyboard::keepToken(const QString& token) {
    if (token.isEmpty() || token == readToken())
        return;
    // The token lets whoever holds it control the keyboard without asking: the user's alone.
    // An existing file keeps its permissions when saved over, so it is made private first.
    if (QFile empty(tokenFile_); !empty.exists() && empty.open(QIODevice::WriteOnly))
        empty.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    QString why;
    if (!AppFiles::saveBytes(token.toUtf8() + '\n', tokenFile_, &why))
        qCWarning(lcInsert).noquote()
            << "Cannot keep the desktop's permission to type in" << tokenFile_ << ":" << why
            << "(its dialog will come again at the next start)";
}

// In process 4711 this gives vesk_rd4711_1, then vesk_rd4711_2. Session handles and request
// handles draw on the same counter, so the two never share a token.
QString RemoteDesktopKeyboard::nextToken() {
    return QStringLiteral("vesk_rd%1_%2").arg(QCoreApplication::applicationPid()).arg(++tokens_);
}

// Sends one portal method and routes its answer, a Response signal on a request object, to the
// slot. The object's path is worked out from the token, which the portal receives as handle_token,
// so both sides mean the same object. The pending path is overwritten, so the request before must
// have ended: the answering slots see to that by calling endedBadly() first.
void RemoteDesktopKeyboard::request(const QString& method, QList<QVariant> arguments,
                                    QVariantMap options, const char* slot) {
    const QString token = nextToken();
    pendingPath_ = requestPath(bus_, token);
    pendingSlot_ = QString::fromLatin1(slot);
    // Listening before calling: the answer may come before the call returns.
    bus_.connect(kService, pendingPath_, kRequest, QStringLiteral("Response"), this, slot);
    options.insert(QStringLiteral("handle_token"), token);
    arguments << options;
    QDBusMessage call =
        QDBusMessage::createMethodCall(kService, kPath, kRemoteDesktopInterface, method);
    call.setArguments(arguments);
    // The call itself returns at once; Start's answer waits for the dialog.
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call, kCallTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, watcher, method, path = pendingPath_] {
                watcher->deleteLater();
                // Only a call that fails outright is handled here; a good reply decides nothing,
                // as the result comes with the Response signal. Comparing paths keeps a late error
                // of an earlier request from ending the one now pending.
                if (!watcher->isError() || pendingPath_ != path)
                    return;
                endRequest();
                fail(QStringLiteral("the RemoteDesktop portal's %1 failed: %2")
                         .arg(method, watcher->error().message()),
                     State::closed);
            });
}

// Does nothing when no request is pending. Disconnecting takes the same path and slot as
// connecting did; afterwards an answer that still arrives reaches no slot.
void RemoteDesktopKeyboard::endRequest() {
    if (pendingPath_.isEmpty())
        return;
    bus_.disconnect(kService, pendingPath_, kRequest, QStringLiteral("Response"), this,
                    pendingSlot_.toLatin1().constData());
    pendingPath_.clear();
    pendingSlot_.clear();
}

// Emits last, so that listeners, among them the loop in ensureStarted(), find the final state and
// problem. The state passed in decides about another try: closed lets open() run again, while
// refused is never left in the life of this object.
void RemoteDesktopKeyboard::fail(const QString& problem, State state) {
    closeSession();
    problem_ = problem;
    state_ = state;
    qCWarning(lcInsert).noquote() << "Typing through the RemoteDesktop portal:" << problem;
    emit stateChanged();
}

// Called first by each answering slot. It ends the request, which has its answer either way, and
// returns true when the slot must stop. Response 0 goes on, 1 leads to refused, and another code,
// such as 2, leads to closed, from where the next typing tries again.
bool RemoteDesktopKeyboard::endedBadly(uint response, const QString& step) {
    endRequest();
    if (response == 0)
        return false;
    // 1: the user said no in the desktop's dialog. Asking again in this run would only nag.
    if (response == 1)
        fail(QStringLiteral("the desktop's dialog was cancelled; typing through it stays off "
                            "until Vesk starts again"),
             State::refused);
    else
        fail(QStringLiteral("the desktop refused %1 (response %2)").arg(step).arg(response),
             State::closed);
    return true;
}

// Acts only from closed: while opening, a second call would start a second chain, and refused must
// not bring the dialog back.
void RemoteDesktopKeyboard::open() {
    if (state_ != State::closed || !bus_.isConnected())
        return;
    registerApp();
    state_ = State::opening;
    problem_.clear();
    request(QStringLiteral("CreateSession"), {},
            {{QStringLiteral("session_handle_token"), nextToken()}}, kRemoteDesktopSessionCreated);
}

void RemoteDesktopKeyboard::onSessionCreated(uint response, const QVariantMap& results) {
    if (endedBadly(response, QStringLiteral("a remote-control session")))
        return;
    session_ = objectPath(results.value(QStringLiteral("session_handle")));
    if (session_.isEmpty()) {
        fail(QStringLiteral("the RemoteDesktop portal made a session without a handle"),
             State::closed);
        return;
    }
    // Connected before the devices are chosen, since the desktop can end the session while it is
    // still being set up.
    bus_.connect(kService, session_, kSession, QStringLiteral("Closed"), this,
                 SLOT(onSessionClosed()));
    QVariantMap options{{QStringLiteral("types"), kKeyboard},
                        {QStringLiteral("persist_mode"), kPersistent}};
    // The token from last time lets the session start without the dialog.
    if (const QString token = readToken(); !token.isEmpty())
        options.insert(QStringLiteral("restore_token"), token);
    // The call blocks until it is answered, which keeps it ahead of Start. Its reply is not looked
    // at, because Start's answer tells through clipboard_enabled whether the clipboard was
    // granted.
    if (wantClipboard_) {
        QDBusMessage call = QDBusMessage::createMethodCall(
            kService, kPath, QStringLiteral("org.freedesktop.portal.Clipboard"),
            QStringLiteral("RequestClipboard"));
        call << QVariant::fromValue(QDBusObjectPath(session_)) << QVariantMap();
        // Without it the session still types; the clipboard then reports itself off.
        bus_.call(call, QDBus::Block, kCallTimeoutMs);
    }
    request(QStringLiteral("SelectDevices"), {QVariant::fromValue(QDBusObjectPath(session_))},
            options, kDevicesSelected);
}

void RemoteDesktopKeyboard::onDevicesSelected(uint response, const QVariantMap&) {
    if (endedBadly(response, QStringLiteral("the keyboard")))
        return;
    // The empty text is the parent window: the desktop's dialog is tied to no window of Vesk.
    request(QStringLiteral("Start"), {QVariant::fromValue(QDBusObjectPath(session_)), QString()},
            {}, kStarted);
}

void RemoteDesktopKeyboard::onStarted(uint response, const QVariantMap& results) {
    if (endedBadly(response, QStringLiteral("to start the session")))
        return;
    // A response of 0 does not yet mean that the keyboard was granted; the granted devices come as
    // bits. A missing value converts to 0 and counts as a refusal too.
    if (!(results.value(QStringLiteral("devices")).toUInt() & kKeyboard)) {
        fail(QStringLiteral("the desktop's dialog did not allow the keyboard; typing through it "
                            "stays off until Vesk starts again"),
             State::refused);
        return;
    }
    // Stored at each start, because the portal can hand out a new token in place of the one it was
    // given.
    keepToken(results.value(QStringLiteral("restore_token")).toString());
    clipboardEnabled_ = results.value(QStringLiteral("clipboard_enabled")).toBool();
    state_ = State::started;
    qCInfo(lcInsert) << "Typing through the RemoteDesktop portal: the session started";
    emit stateChanged();
}

void RemoteDesktopKeyboard::onSessionClosed() {
    // The user revoked it, or the desktop ended it: the next typing opens another, without the
    // dialog while the token holds.
    session_.clear();
    // While opening, the answer still awaited is dropped as well, and the signal wakes
    // ensureStarted(), which then returns false. A refused state stays refused.
    if (state_ == State::started || state_ == State::opening) {
        endRequest();
        state_ = State::closed;
        emit stateChanged();
    }
}

// Stops listening before it sends Close, so that the end it asked for does not come back through
// onSessionClosed(). Setting state_ is left to the caller.
void RemoteDesktopKeyboard::closeSession() {
    if (session_.isEmpty())
        return;
    bus_.disconnect(kService, session_, kSession, QStringLiteral("Closed"), this,
                    SLOT(onSessionClosed()));
    bus_.asyncCall(
        QDBusMessage::createMethodCall(kService, session_, kSession, QStringLiteral("Close")));
    session_.clear();
}

// The portal's answers arrive as signals in this thread, so waiting for them takes a running event
// loop; timers and other events are handled meanwhile. After a timeout the state stays opening and
// the chain goes on, so a later call waits for the same dialog instead of starting over. When
// refused, it returns false at once.
bool RemoteDesktopKeyboard::ensureStarted() {
    if (state_ == State::closed)
        open();
    if (state_ == State::opening) {
        QEventLoop loop;
        connect(this, &RemoteDesktopKeyboard::stateChanged, &loop, &QEventLoop::quit);
        QTimer::singleShot(kConsentPatience, &loop, &QEventLoop::quit);
        // Only the portal's answers are awaited: the user's keys and clicks wait meanwhile.
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    if (state_ == State::opening)
        problem_ = QStringLiteral("the desktop has not yet allowed Vesk to type (its dialog is "
                                  "still open)");
    return state_ == State::started;
}

// The letter a is 0x61 and passes, while the emoji U+1F600 becomes 0x0101F600 and does not.
bool RemoteDesktopKeyboard::namedKeysym(uint32_t keysym) {
    // xkbcommon gives characters without a name of their own 0x01000000 + their code point.
    return keysym != XKB_KEY_NoSymbol && keysym < 0x01000000;
}

// Works on whole code points, so an emoji made of two UTF-16 units is one character. The first
// character without a key ends the search with no result at all, not a partial list. An empty text
// gives an empty list.
std::optional<std::vector<uint32_t>> RemoteDesktopKeyboard::keysymsFor(const QString& text,
                                                                       const LayoutHas& layoutHas,
                                                                       char32_t* missing) {
    std::vector<uint32_t> keysyms;
    const QList<uint> characters = text.toUcs4();
    for (qsizetype i = 0; i < characters.size(); ++i) {
        const char32_t character = characters[i];
        // A line break is one Return, whichever way it is written.
        if (character == U'\r' && i + 1 < characters.size() && characters[i + 1] == U'\n')
            continue;
        // A carriage return that gets here stands alone and is treated as a line feed: "a\r\nb"
        // and "a\rb" both become a, Return, b.
        const std::optional<uint32_t> keysym =
            WaylandKeymap::keysymFor(character == U'\r' ? char32_t(U'\n') : character);
        if (!keysym || !layoutHas(*keysym)) {
            if (missing)
                *missing = character;
            return std::nullopt;
        }
        keysyms.push_back(*keysym);
    }
    return keysyms;
}

bool RemoteDesktopKeyboard::press(uint32_t keysym, bool down) {
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kRemoteDesktopInterface,
                                                       QStringLiteral("NotifyKeyboardKeysym"));
    // QtDBus takes the wire types from the C++ types, and the portal expects a signed key symbol
    // and an unsigned state, hence the casts.
    call << QVariant::fromValue(QDBusObjectPath(session_)) << QVariantMap() << int(keysym)
         << uint(down ? 1 : 0);
    // Blocking keeps the keys in order and makes a failure known before the next key is sent.
    const QDBusMessage reply = bus_.call(call, QDBus::Block, kCallTimeoutMs);
    if (reply.type() == QDBusMessage::ReplyMessage)
        return true;
    problem_ = QStringLiteral("the RemoteDesktop portal took no key: %1").arg(reply.errorMessage());
    return false;
}

bool RemoteDesktopKeyboard::tap(uint32_t keysym) {
    return press(keysym, true) && press(keysym, false);
}

// The text is checked before the session is opened, so a character without a key fails at once,
// without a dialog. When a key fails midway, the characters typed before it stay in the window.
WriteResult RemoteDesktopKeyboard::type(const QString& text, const CatchUp& catchUp) {
    char32_t missing = 0;
    const auto keysyms = keysymsFor(text, layoutHas_, &missing);
    // The code is padded to four digits: 0xE9 is shown as U+00E9, and 0x1F600 as U+1F600.
    if (!keysyms)
        return WriteResult::failed(
            QStringLiteral("the keyboard layout has no key for the character U+%1")
                .arg(QString::number(uint(missing), 16)
                         .toUpper()
                         .rightJustified(4, QLatin1Char('0'))));
    if (!ensureStarted())
        return WriteResult::failed(problem_);
    QString typed;
    int inBatch = 0;
    for (uint32_t keysym : *keysyms) {
        if (!tap(keysym))
            return WriteResult::failed(problem_);
        // Return is mapped by hand because xkbcommon turns it into a carriage return. Built from
        // the key symbols, the typed text has one line feed per line break, even where the given
        // text had two characters.
        const char32_t character =
            keysym == XKB_KEY_Return ? U'\n' : char32_t(xkb_keysym_to_utf32(keysym));
        typed += QString::fromUcs4(&character, 1);
        // For 40 characters catchUp runs after 16 and after 32, each time with everything typed so
        // far; the last 8 do not fill a batch and get no call.
        if (++inBatch == kBatch && catchUp) {
            catchUp(typed);
            inBatch = 0;
        }
    }
    return WriteResult::done();
}

WriteResult RemoteDesktopKeyboard::shortcut(bool shift, uint32_t keysym) {
    if (!ensureStarted())
        return WriteResult::failed(problem_);
    std::vector<uint32_t> held{XKB_KEY_Control_L};
    if (shift)
        held.push_back(XKB_KEY_Shift_L);
    // Turns false at the first press that fails, and the && then skips the remaining presses and
    // the tap. The releases run regardless and do not change it.
    bool sent = true;
    for (uint32_t modifier : held)
        sent = sent && press(modifier, true);
    sent = sent && tap(keysym);
    // Whatever happened, no modifier stays down.
    for (auto modifier = held.rbegin(); modifier != held.rend(); ++modifier)
        press(*modifier, false);
    return sent ? WriteResult::done() : WriteResult::failed(problem_);
}

} // namespace vesk
