#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

namespace vesk {

// The window that has the keyboard focus: where typed or pasted text would land.
struct FocusedWindow {
    // The application's top-level window (on X11 its window id); never 0.
    quint64 window = 0;
    // Its process, or 0 when the window does not say.
    qint64 pid = 0;
    // Its program's class name (such as "Gedit"), for messages; may be empty.
    QString application;

    friend bool operator==(const FocusedWindow&, const FocusedWindow&) = default;
};

// What one way of writing achieved. `problem` says why nothing was written, in words for a log
// or the command line; it never contains the text itself (it may be a password).
struct WriteResult {
    bool written = false;
    QString problem;

    static WriteResult done() { return {true, {}}; }
    static WriteResult failed(const QString& why) { return {false, why}; }
};

// Writes text into whatever has the keyboard focus, in three independent ways. Each either
// writes all of the text or reports why not; none writes where the focus is not. Main thread.
class InsertionBackend {
  public:
    virtual ~InsertionBackend() = default;

    // The focused window now, or nothing when it cannot be known (no display, or no window has
    // the focus).
    virtual std::optional<FocusedWindow> focusedWindow() = 0;

    // The last few characters before the place text written now goes in the focused text
    // object (before the caret, or before the start of the selection it replaces), read through
    // the accessibility interface whichever way the text then goes in. Empty when nothing is
    // there or nothing can be read: no accessible text object has the focus, a password field,
    // the caret at the start, an object that does not show its text.
    virtual QString textBeforeCaret() = 0;

    // Through the accessibility interface into the focused text object. Every write is read
    // back; a write that did not come out as intended is undone and reported as failed.
    virtual WriteResult writeViaAccessibility(const QString& text) = 0;

    // As synthesized key presses, a Return between lines. Succeeds when the keys could be sent;
    // whether the window took them cannot be seen.
    virtual WriteResult type(const QString& text) = 0;

    // Through the clipboard and the paste shortcut; the user's clipboard comes back afterwards.
    virtual WriteResult paste(const QString& text) = 0;
};

} // namespace vesk
