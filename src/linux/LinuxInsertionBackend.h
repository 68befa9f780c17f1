#pragma once

#include "platform/InsertionBackend.h"
#include "platform/Scheduler.h"

#include <QMimeData>
#include <QObject>
#include <chrono>
#include <memory>
#include <vector>

namespace vesk {

class AtspiFocus;
class ClipboardPaster;
class RemoteDesktopKeyboard;
class WaylandKeyboard;
class WaylandLayout;
class WaylandSeat;

// The three ways of writing on a Linux desktop: AT-SPI for accessibility everywhere; on X11,
// XTest for typing, the Qt clipboard and an XTest Ctrl+V (Ctrl+Shift+V in a terminal) for
// pasting; on a Wayland desktop that offers them, a virtual keyboard of the compositor for
// typing and the shortcut, and its data-control clipboard. Each talks to the window that has
// the keyboard focus. Where a Wayland desktop offers no virtual keyboard (GNOME, KDE), its
// RemoteDesktop portal types and presses the paste shortcut instead, and the portal's clipboard
// in the same session stands in for data-control (GNOME). The X11 clipboard needs a
// QGuiApplication. Main thread.
class LinuxInsertionBackend final : public QObject, public InsertionBackend {
    Q_OBJECT
  public:
    // How long after typing the spare keys keep their characters, so that a busy window still
    // reads the last key presses right (see XTestKeyboard::type).
    static constexpr std::chrono::milliseconds kKeysReadDelay{500};

    explicit LinuxInsertionBackend(Scheduler& scheduler, QObject* parent = nullptr);
    ~LinuxInsertionBackend() override;

    std::optional<FocusedWindow> focusedWindow() override;
    QString textBeforeCaret() override;
    WriteResult writeViaAccessibility(const QString& text) override;
    WriteResult type(const QString& text) override;
    WriteResult paste(const QString& text) override;

    // Something of the user's is still to be put back: the clipboard after a paste, the empty
    // spare keys after typing. Both come back on their own shortly.
    bool restorePending() const;

    // The user's clipboard as a paste put it back, while this process still serves it and a
    // keeper of its own could serve it instead (X11, Wayland data-control; not a portal's
    // clipboard, which lives in this process's session). Null otherwise.
    std::unique_ptr<QMimeData> userClipboardServedHere() const;

    // Which way each of the three writes here, for the log: "accessibility (AT-SPI), typing
    // (Wayland virtual keyboard), paste (wlr data-control)", or why one is off.
    QString waysOfWriting() const;

    // Terminals that expose no accessible role but paste with Ctrl+Shift+V, by window class (on
    // Wayland: application id).
    static bool isTerminalClass(const QString& windowClass);

  signals:
    // Once nothing is pending any more: the user's clipboard is back (or was left alone because
    // they copied something new) and the spare keys are empty.
    void restored();

  private:
    AtspiFocus* focus();
    void emptySpareKeys();
    void noteRestored();
    void usePortalKeyboard();
    // The portal types here: offered, and its dialog not refused in this run.
    bool portalTypes() const;

    Scheduler& scheduler_;
    // The compositor's virtual keyboard and clipboard where the session is Wayland's; they
    // take over from XTest and Qt's clipboard when offered.
    std::unique_ptr<WaylandSeat> wayland_;
    std::unique_ptr<WaylandKeyboard> waylandKeys_;
    // The desktop's RemoteDesktop portal, where there is no virtual keyboard, and the layout
    // whose keys it can type.
    std::unique_ptr<WaylandLayout> layout_;
    std::unique_ptr<RemoteDesktopKeyboard> portalKeys_;
    // The clipboard is the portal's, in the same session.
    bool portalClipboard_ = false;
    std::unique_ptr<AtspiFocus> focus_;
    std::unique_ptr<ClipboardPaster> clipboard_;
    std::vector<unsigned char> keysInUse_;
    Scheduler::TaskId emptyKeysTask_ = Scheduler::kNoTask;
};

} // namespace vesk
