/*
 * Puts dictated text into the focused window in three ways: through accessibility, by typing keys,
 * or by pasting from the clipboard. The constructor picks the keyboard and clipboard that the
 * session offers, and the later calls use the first that works of Wayland virtual keyboard,
 * RemoteDesktop portal and XTest. A failed way returns a reason, so that the caller can try
 * another. Typing through XTest and pasting can both leave something to put back afterwards;
 * restorePending() covers both, and restored() is emitted once neither is outstanding.
 */
#include "linux/LinuxInsertionBackend.h"

#include "linux/AtspiFocus.h"
#include "linux/AtspiTextWriter.h"
#include "linux/AtspiTypingWatch.h"
#include "linux/ClipboardPaster.h"
#include "linux/LinuxPermissionsProbe.h"
#include "linux/PortalClipboard.h"
#include "linux/QtPasteClipboard.h"
#include "linux/RemoteDesktopKeyboard.h"
#include "linux/SwayFocusedWindow.h"
#include "linux/WaylandClipboard.h"
#include "linux/WaylandKeyboard.h"
#include "linux/WaylandLayout.h"
#include "linux/WaylandSeat.h"
#include "linux/XFocusedWindow.h"
#include "linux/XTestKeyboard.h"

#include "base/AppFiles.h"

#include <QLoggingCategory>

#include <span>

#include "linux/XConnection.h"

#include <X11/keysym.h>

namespace vesk {

Q_LOGGING_CATEGORY(lcInsert, "vesk.insert")

namespace {

// Window classes of terminals that paste with Ctrl+Shift+V; most others say so through their
// accessible role.
constexpr const char* kTerminalClasses[] = {
    "Alacritty",     "kitty",      "org.wezfurlong.wezterm", "foot",    "st-256color",
    "Tilix",         "Terminator", "Gnome-terminal",         "konsole", "Xfce4-terminal",
    "Mate-terminal", "Lxterminal"};
// The same terminals' application ids on Wayland, where they differ from the X class.
constexpr const char* kTerminalAppIds[] = {"footclient", "org.gnome.Terminal", "org.kde.konsole"};

// The focused window: on sway from the compositor, which knows Wayland's windows and
// XWayland's; elsewhere from the X server.
std::optional<FocusedWindow> readFocusedWindow(Display* display) {
    // When sway gives no answer, the X server is asked instead, provided there is a display.
    if (!qEnvironmentVariableIsEmpty("SWAYSOCK")) {
        if (std::optional<FocusedWindow> window = SwayFocusedWindow::read())
            return window;
    }
    return display ? XFocusedWindow::read(display) : std::nullopt;
}

} // namespace

// The keyboard is settled before the clipboard because the portal's clipboard works in the portal
// keyboard's session. The paster must exist before waysOfWriting() asks it for its problem.
LinuxInsertionBackend::LinuxInsertionBackend(Scheduler& scheduler, QObject* parent)
    : QObject(parent), scheduler_(scheduler) {
    std::unique_ptr<PasteClipboard> clipboard;
    if (WaylandSeat::sessionHasWayland()) {
        wayland_ = std::make_unique<WaylandSeat>(this);
        if (wayland_->virtualKeyboards())
            waylandKeys_ = std::make_unique<WaylandKeyboard>(*wayland_);
        else
            usePortalKeyboard();
        // Without data-control, the portal's clipboard in the session that types; else Qt's
        // clipboard still reaches the X programs through XWayland.
        if (!wayland_->dataControl() && portalKeys_ && PortalClipboard::offered(*portalKeys_)) {
            // The clipboard keeps to the session of portalKeys_, so that object must outlive it.
            // The flag records the choice, as the clipboard itself is handed over to the paster
            // below.
            clipboard = std::make_unique<PortalClipboard>(*portalKeys_);
            portalClipboard_ = true;
        } else if (wayland_->dataControl() || qEnvironmentVariableIsEmpty("DISPLAY")) {
            // Without data-control this is taken only when DISPLAY is empty too, since Qt's
            // clipboard would then have no X programs to reach.
            clipboard = std::make_unique<WaylandClipboard>(*wayland_);
        }
        // With the user's permission from an earlier run the session starts without a dialog,
        // so the first dictation need not wait for it. The clipboard is asked for first.
        if (portalKeys_)
            portalKeys_->openIfAllowedBefore();
    }
    // Reached without a Wayland session, or in one that has neither data-control nor the portal's
    // clipboard but does have an X display.
    if (!clipboard)
        clipboard = std::make_unique<QtPasteClipboard>();
    clipboard_ = std::make_unique<ClipboardPaster>(scheduler, std::move(clipboard));
    qCInfo(lcInsert).noquote() << "Ways of writing:" << waysOfWriting();
    connect(clipboard_.get(), &ClipboardPaster::restored, this,
            &LinuxInsertionBackend::noteRestored);
    // Listening from the start lets the focus events name the focused field before it is needed.
    focus();
}

// The keyboard is kept only after its probe succeeds. Otherwise portalKeys_ stays null, which the
// other methods read as "no portal".
void LinuxInsertionBackend::usePortalKeyboard() {
    auto keys = std::make_unique<RemoteDesktopKeyboard>(
        RemoteDesktopKeyboard::connectSessionBus(),
        AppFiles::supportDirectory() + QStringLiteral("/remote-desktop-token"));
    if (!keys->probe())
        return;
    portalKeys_ = std::move(keys);
    layout_ = std::make_unique<WaylandLayout>(*wayland_);
    // Without a known layout no test is installed, rather than one that would answer from an
    // unknown layout. The callback reads layout_ through `this`, so layout_ must stay alive as
    // long as portalKeys_ may call it.
    if (layout_->known())
        portalKeys_->setLayout([this](uint32_t keysym) { return layout_->has(keysym); });
}

// Asked anew at each use because the permission can be refused after the start; from then on
// type() and paste() go on to XTest.
bool LinuxInsertionBackend::portalTypes() const {
    return portalKeys_ && !portalKeys_->refused();
}

// Spare keys still waiting for their delay are emptied now. This must come before the clipboard is
// reset, because emptySpareKeys() ends in restorePending(), which uses clipboard_.
LinuxInsertionBackend::~LinuxInsertionBackend() {
    if (emptyKeysTask_ != Scheduler::kNoTask)
        emptySpareKeys();
    // The clipboard talks through the Wayland connection: it goes first.
    clipboard_.reset();
}

QString LinuxInsertionBackend::waysOfWriting() const {
    QString accessibility;
    switch (LinuxPermissionsProbe::accessibilityBus()) {
    case LinuxPermissionsProbe::AccessibilityBus::enabled:
        accessibility = QStringLiteral("accessibility (AT-SPI)");
        break;
    case LinuxPermissionsProbe::AccessibilityBus::switchedOff:
        accessibility = QStringLiteral("accessibility off (the accessibility bus is switched off "
                                       "in the desktop's settings)");
        break;
    case LinuxPermissionsProbe::AccessibilityBus::missing:
        accessibility = QStringLiteral("accessibility off (no accessibility bus)");
        break;
    }
    // The tests follow the order in which type() picks its keyboard, so the text names the one
    // that would be used. Change both together.
    QString typing;
    if (waylandKeys_)
        typing = QStringLiteral("typing (Wayland virtual keyboard)");
    else if (portalTypes())
        typing = QStringLiteral("typing (RemoteDesktop portal, keys of the active layout)");
    else if (XTestKeyboard(openXConnection().get()).problem().isEmpty())
        typing = QStringLiteral("typing (XTest)");
    else
        typing =
            QStringLiteral("typing off (%1)")
                .arg(wayland_ && wayland_->connected() ? WaylandKeyboard(*wayland_).problem()
                                                       : QStringLiteral("no X display, no Wayland "
                                                                        "virtual keyboard"));
    QString paste;
    if (const QString problem = clipboard_->problem(); !problem.isEmpty())
        paste = QStringLiteral("paste off (%1)").arg(problem);
    else {
        // Names the keyboard that sends the paste shortcut, in the same order as paste() picks it.
        const QString shortcut = waylandKeys_    ? QStringLiteral("virtual keyboard")
                                 : portalTypes() ? QStringLiteral("RemoteDesktop portal")
                                                 : QStringLiteral("XTest");
        const QString clipboard = portalClipboard_ ? QStringLiteral("portal clipboard")
                                  : wayland_ && wayland_->dataControl()
                                      ? QStringLiteral("wlr data-control")
                                      : QStringLiteral("X clipboard");
        paste = QStringLiteral("paste (%1, %2)").arg(clipboard, shortcut);
    }
    return accessibility + ", " + typing + ", " + paste;
}

// Created on first need and kept. While the accessibility bus is off this returns null and tries
// again at the next call, so a bus enabled later is picked up. Callers test the result before they
// use *focus_.
AtspiFocus* LinuxInsertionBackend::focus() {
    if (!focus_ && LinuxPermissionsProbe::accessibilityBusEnabled())
        focus_ = std::make_unique<AtspiFocus>();
    return focus_.get();
}

std::optional<FocusedWindow> LinuxInsertionBackend::focusedWindow() {
    const XConnection display = openXConnection();
    return readFocusedWindow(display.get());
}

// The bus is checked besides focus() because focus() still returns an object made earlier if the
// bus has been switched off since. A process id of 0 stands for "no focused window known".
QString LinuxInsertionBackend::textBeforeCaret() {
    if (!LinuxPermissionsProbe::accessibilityBusEnabled() || !focus())
        return {};
    const std::optional<FocusedWindow> window = focusedWindow();
    return AtspiTextWriter(*focus_).textBeforeCaret(window ? window->pid : 0);
}

// Each state of the bus that rules this way out gets its own reason, so that the user can tell a
// switched-off bus from a missing one.
WriteResult LinuxInsertionBackend::writeViaAccessibility(const QString& text) {
    switch (LinuxPermissionsProbe::accessibilityBus()) {
    case LinuxPermissionsProbe::AccessibilityBus::enabled:
        break;
    case LinuxPermissionsProbe::AccessibilityBus::switchedOff:
        return WriteResult::failed(QStringLiteral("the accessibility bus is switched off in the "
                                                  "desktop's settings"));
    case LinuxPermissionsProbe::AccessibilityBus::missing:
        return WriteResult::failed(QStringLiteral("there is no accessibility bus (see vesk "
                                                  "--permissions)"));
    }
    if (!focus())
        return WriteResult::failed(QStringLiteral("the accessibility bus is unreachable"));
    const std::optional<FocusedWindow> window = focusedWindow();
    // Only the application whose window has the keyboard focus is written to.
    return AtspiTextWriter(*focus_).write(text, window ? window->pid : 0);
}

// Both branches pair a keyboard with an optional watch on the field's caret. Only the XTest branch
// leaves spare keys behind, which a delayed task empties.
WriteResult LinuxInsertionBackend::type(const QString& text) {
    if (waylandKeys_ || portalTypes()) {
        // Where the focused field tells its caret, the typing waits for it between batches.
        std::optional<AtspiTypingWatch> watch;
        if (focus()) {
            const std::optional<FocusedWindow> window = focusedWindow();
            watch.emplace(*focus_, window ? window->pid : 0);
        }
        // Left empty when the field does not tell its caret; the keyboard then has nothing to wait
        // for. The lambda refers to the local watch, so it must not be kept beyond this call.
        WaylandKeyboard::CatchUp catchUp;
        if (watch && watch->watching())
            catchUp = [&](const QString& typed) { watch->waitFor(typed); };
        if (waylandKeys_)
            return waylandKeys_->type(text, catchUp);
        // catchUp is set only when there is a watch, so the check below may use the watch without
        // testing it again. Without one, the portal's own answer stands.
        const WriteResult typed = portalKeys_->type(text, catchUp);
        // The portal answers for every key, also for one the desktop then dropped: where the
        // field shows its caret, what arrived is checked.
        if (typed.written && catchUp && !watch->waitFor(text)) {
            // If only "hello wo" of "hello world" arrived, those characters are selected. Without
            // this, the next way of writing would add the whole text after the fragment.
            watch->selectTyped();
            return WriteResult::failed(
                QStringLiteral("the desktop dropped keys the RemoteDesktop portal was given (the "
                               "field's caret stopped short); what arrived is selected, for the "
                               "next way of writing to replace"));
        }
        return typed;
    }
    const XConnection display = openXConnection();
    // The keyboard is told which spare keys earlier calls left in use. It holds the raw display
    // pointer, so the connection is declared first and closes last.
    XTestKeyboard keyboard(display.get(), keysInUse_);
    // Where the focused field tells its caret, the typing waits for it between batches.
    std::optional<AtspiTypingWatch> watch;
    // A keyboard that cannot type needs no watch; type() below then reports the problem.
    if (keyboard.problem().isEmpty() && focus()) {
        const std::optional<FocusedWindow> window = readFocusedWindow(display.get());
        watch.emplace(*focus_, window ? window->pid : 0);
    }
    XTestKeyboard::CatchUp catchUp;
    if (watch && watch->watching())
        catchUp = [&](const QString& typed) { watch->waitFor(typed); };
    const WriteResult result = keyboard.type(text, catchUp);
    // An empty list leaves the keys and the task of an earlier call as they are.
    if (!keyboard.keysInUse().empty()) {
        keysInUse_ = keyboard.keysInUse();
        // Typing again before the delay is over restarts it, so the earlier task cannot empty keys
        // that this text has just used.
        scheduler_.cancel(emptyKeysTask_);
        emptyKeysTask_ = scheduler_.schedule(
            kKeysReadDelay, [this] { emptySpareKeys(); }, this);
    }
    return result;
}

// Runs from the scheduled task or early from the destructor, where the cancel keeps the task from
// running a second time.
void LinuxInsertionBackend::emptySpareKeys() {
    scheduler_.cancel(emptyKeysTask_);
    // Must be cleared before noteRestored(), which would otherwise still see a restore pending and
    // stay silent.
    emptyKeysTask_ = Scheduler::kNoTask;
    const XConnection display = openXConnection();
    XTestKeyboard::emptyKeys(display.get(), keysInUse_);
    keysInUse_.clear();
    noteRestored();
}

// The clipboard and the spare keys finish in either order. Each calls this, and whichever ends
// last finds nothing pending and emits the signal.
void LinuxInsertionBackend::noteRestored() {
    if (!restorePending())
        emit restored();
}

WriteResult LinuxInsertionBackend::paste(const QString& text) {
    if (const QString problem = clipboard_->problem(); !problem.isEmpty())
        return WriteResult::failed(problem);
    // Opened on Wayland too, because the focused window may have to be read from the X server. A
    // failing XTest keyboard matters only when neither of the other keyboards can send the
    // shortcut.
    const XConnection display = openXConnection();
    XTestKeyboard keyboard(display.get());
    if (!waylandKeys_ && !portalTypes() && !keyboard.problem().isEmpty())
        return WriteResult::failed(keyboard.problem());
    const std::optional<FocusedWindow> window = readFocusedWindow(display.get());
    // The name lists are tried first; the field's accessible role is asked only for a window they
    // do not know. A wrong answer means the wrong shortcut, as terminals take Ctrl+Shift+V.
    bool terminal = window && isTerminalClass(window->application);
    if (!terminal && window && LinuxPermissionsProbe::accessibilityBusEnabled() && focus())
        terminal = AtspiTextWriter(*focus_).focusIsTerminal(window->pid);
    // The paster decides when the shortcut is sent. This lambda and the two below refer to local
    // variables, so it must be called before paste() returns.
    if (waylandKeys_)
        return clipboard_->paste(text, [&] { return waylandKeys_->shortcut(terminal, XK_v); });
    if (portalTypes())
        return clipboard_->paste(text, [&] { return portalKeys_->shortcut(terminal, XK_v); });
    // Gives Ctrl+V, or Ctrl+Shift+V for a terminal. The other two keyboards are passed the
    // terminal flag instead.
    std::vector<unsigned long> modifiers{XK_Control_L};
    if (terminal)
        modifiers.push_back(XK_Shift_L);
    return clipboard_->paste(text, [&] { return keyboard.shortcut(modifiers, XK_v); });
}

// The task id doubles as the flag for spare keys, so it must be kNoTask whenever no emptying is
// due.
bool LinuxInsertionBackend::restorePending() const {
    return clipboard_->restorePending() || emptyKeysTask_ != Scheduler::kNoTask;
}

// Null with the portal's clipboard, without asking the paster, so callers must be ready for it.
std::unique_ptr<QMimeData> LinuxInsertionBackend::userClipboardServedHere() const {
    if (portalClipboard_)
        return nullptr;
    return clipboard_->userCopyServedHere();
}

// Compares whole names without regard to case: "Kitty" matches "kitty", but "kitty-dev" does not.
// The spans let one loop go over two arrays of different length.
bool LinuxInsertionBackend::isTerminalClass(const QString& windowClass) {
    for (const auto& names : {std::span<const char* const>(kTerminalClasses),
                              std::span<const char* const>(kTerminalAppIds)}) {
        for (const char* terminal : names) {
            if (windowClass.compare(QLatin1String(terminal), Qt::CaseInsensitive) == 0)
                return true;
        }
    }
    return false;
}

} // namespace vesk
