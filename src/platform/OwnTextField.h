#pragma once

#include "platform/InsertionBackend.h"

#include <QString>

namespace vesk {

// Where the keyboard focus is as this program's own windows see it.
enum class OwnFocus {
    // In no window of this program.
    elsewhere,
    // On a text field of this program's active window that takes text.
    textField,
    // On something else in this program's active window: a button, a list, a read-only text.
    otherControl,
};

// The text fields of this program's own windows (the walkthrough's try-it field, the
// Dictionary's fields), written through the toolkit directly. The desktop's ways cannot reach
// them well: its accessibility bus leaves this process out, and keys typed or pasted into its
// own window wait for the very thread that sends them. Main thread.
class OwnTextField {
  public:
    virtual ~OwnTextField() = default;

    virtual OwnFocus focus() = 0;

    // The last few characters before the caret of the focused field (or before the selection
    // that text written now replaces); empty at the start of the field and in a password field.
    virtual QString textBeforeCaret() = 0;

    // Replaces the selection of the focused field with `text`, or writes it at the caret, as
    // though the user had typed it (it can be undone). Fails when no text field has the focus
    // or the field does not take the text (a validator refuses it).
    virtual WriteResult write(const QString& text) = 0;
};

} // namespace vesk
