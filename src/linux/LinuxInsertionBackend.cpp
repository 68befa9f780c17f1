#include "linux/LinuxInsertionBackend.h"

#include "linux/AtspiFocus.h"
#include "linux/AtspiTextWriter.h"
#include "linux/AtspiTypingWatch.h"
#include "linux/ClipboardPaster.h"
#include "linux/LinuxPermissionsProbe.h"
#include "linux/XFocusedWindow.h"
#include "linux/XTestKeyboard.h"

#include "linux/XConnection.h"

#include <X11/keysym.h>

namespace vesk {

namespace {

// Window classes of terminals that paste with Ctrl+Shift+V; most others say so through their
// accessible role.
constexpr const char* kTerminalClasses[] = {
    "Alacritty",     "kitty",      "org.wezfurlong.wezterm", "foot",    "st-256color",
    "Tilix",         "Terminator", "Gnome-terminal",         "konsole", "Xfce4-terminal",
    "Mate-terminal", "Lxterminal"};

} // namespace

LinuxInsertionBackend::LinuxInsertionBackend(Scheduler& scheduler, QObject* parent)
    : QObject(parent), scheduler_(scheduler),
      clipboard_(std::make_unique<ClipboardPaster>(scheduler)) {
    connect(clipboard_.get(), &ClipboardPaster::restored, this,
            &LinuxInsertionBackend::noteRestored);
    // Listening from the start lets the focus events name the focused field before it is needed.
    focus();
}

LinuxInsertionBackend::~LinuxInsertionBackend() {
    if (emptyKeysTask_ != Scheduler::kNoTask)
        emptySpareKeys();
}

AtspiFocus* LinuxInsertionBackend::focus() {
    if (!focus_ && LinuxPermissionsProbe::accessibilityBusEnabled())
        focus_ = std::make_unique<AtspiFocus>();
    return focus_.get();
}

std::optional<FocusedWindow> LinuxInsertionBackend::focusedWindow() {
    const XConnection display = openXConnection();
    return XFocusedWindow::read(display.get());
}

QString LinuxInsertionBackend::textBeforeCaret() {
    if (!LinuxPermissionsProbe::accessibilityBusEnabled() || !focus())
        return {};
    const std::optional<FocusedWindow> window = focusedWindow();
    return AtspiTextWriter(*focus_).textBeforeCaret(window ? window->pid : 0);
}

WriteResult LinuxInsertionBackend::writeViaAccessibility(const QString& text) {
    if (!LinuxPermissionsProbe::accessibilityBusEnabled() || !focus())
        return WriteResult::failed(
            QStringLiteral("the accessibility bus is off or unreachable (see vesk "
                           "--permissions)"));
    const std::optional<FocusedWindow> window = focusedWindow();
    // Only the application whose window has the keyboard focus is written to.
    return AtspiTextWriter(*focus_).write(text, window ? window->pid : 0);
}

WriteResult LinuxInsertionBackend::type(const QString& text) {
    const XConnection display = openXConnection();
    XTestKeyboard keyboard(display.get(), keysInUse_);
    // Where the focused field tells its caret, the typing waits for it between batches.
    std::optional<AtspiTypingWatch> watch;
    if (keyboard.problem().isEmpty() && focus()) {
        const std::optional<FocusedWindow> window = XFocusedWindow::read(display.get());
        watch.emplace(*focus_, window ? window->pid : 0);
    }
    XTestKeyboard::CatchUp catchUp;
    if (watch && watch->watching())
        catchUp = [&](const QString& typed) { watch->waitFor(typed); };
    const WriteResult result = keyboard.type(text, catchUp);
    if (!keyboard.keysInUse().empty()) {
        keysInUse_ = keyboard.keysInUse();
        scheduler_.cancel(emptyKeysTask_);
        emptyKeysTask_ = scheduler_.schedule(
            kKeysReadDelay, [this] { emptySpareKeys(); }, this);
    }
    return result;
}

void LinuxInsertionBackend::emptySpareKeys() {
    scheduler_.cancel(emptyKeysTask_);
    emptyKeysTask_ = Scheduler::kNoTask;
    const XConnection display = openXConnection();
    XTestKeyboard::emptyKeys(display.get(), keysInUse_);
    keysInUse_.clear();
    noteRestored();
}

void LinuxInsertionBackend::noteRestored() {
    if (!restorePending())
        emit restored();
}

WriteResult LinuxInsertionBackend::paste(const QString& text) {
    const XConnection display = openXConnection();
    XTestKeyboard keyboard(display.get());
    if (!keyboard.problem().isEmpty())
        return WriteResult::failed(keyboard.problem());
    const std::optional<FocusedWindow> window = XFocusedWindow::read(display.get());
    bool terminal = window && isTerminalClass(window->application);
    if (!terminal && window && LinuxPermissionsProbe::accessibilityBusEnabled() && focus())
        terminal = AtspiTextWriter(*focus_).focusIsTerminal(window->pid);
    std::vector<unsigned long> modifiers{XK_Control_L};
    if (terminal)
        modifiers.push_back(XK_Shift_L);
    return clipboard_->paste(text, [&] { return keyboard.shortcut(modifiers, XK_v); });
}

bool LinuxInsertionBackend::restorePending() const {
    return clipboard_->restorePending() || emptyKeysTask_ != Scheduler::kNoTask;
}

bool LinuxInsertionBackend::isTerminalClass(const QString& windowClass) {
    for (const char* terminal : kTerminalClasses) {
        if (windowClass.compare(QLatin1String(terminal), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

} // namespace vesk
