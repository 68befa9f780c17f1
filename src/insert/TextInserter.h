#pragma once

#include "base/InsertMethod.h"
#include "platform/InsertionBackend.h"
#include "platform/OwnTextField.h"

#include <QStringList>
#include <optional>

namespace vesk {

// What became of one insertion.
struct InsertOutcome {
    // How the text went in; nothing when it did not.
    std::optional<InsertMethod> method;
    // Nothing was written because another window has the focus than the one captured.
    bool windowChanged = false;
    // Why each way that was tried failed, in the order tried (for logs and the command line).
    QStringList problems;

    explicit operator bool() const { return method.has_value(); }
};

// Puts a finished transcript at the caret of the focused application, trying the ways of
// writing in a fixed order: accessibility, then typing, then (when the user allows it) the
// clipboard. A text field of Vesk's own windows is written through the toolkit instead, and
// counts as written through accessibility: the field's value is edited directly there too.
// Main thread.
class TextInserter {
  public:
    // Texts longer than this go to the clipboard before typing is tried, when it is allowed:
    // typing them would take long.
    static constexpr qsizetype kTypingLimit = 400;

    // Without `ownField` every text goes through the backend.
    explicit TextInserter(InsertionBackend& backend, OwnTextField* ownField = nullptr);

    // The window with the keyboard focus, to be captured when a dictation starts and handed to
    // insert() when its text is ready.
    std::optional<FocusedWindow> captureFocus();

    // Inserts `dictated` and says how. When `expected` is given and another window has the
    // focus now (or the focus cannot be read any more), nothing is written: text typed into the
    // wrong window can do harm. Without `expected` (re-inserting the last transcript) the text
    // goes wherever the focus is. An empty text writes nothing. When the field shows a word
    // right before the caret, a space goes in first (see SeparatingSpace); it is Vesk's, not
    // the user's, so status lines and the history count and keep `dictated` as it was said.
    // When the focus is in Vesk's own window, the text goes into its focused text field, with
    // the same space, or nowhere when a control that takes no text has the focus.
    InsertOutcome insert(const QString& dictated, bool allowClipboard,
                         const std::optional<FocusedWindow>& expected = std::nullopt);

    // Inserts through one way only (for checking a desktop from the command line), with the
    // same separating space.
    InsertOutcome insertVia(InsertMethod method, const QString& dictated);

    // The status line when nothing was written because the window changed.
    static QString windowChangedStatus();

  private:
    // `dictated` with a separating space in front when the text before the caret asks for one.
    QString separated(const QString& dictated);
    WriteResult attempt(InsertMethod method, const QString& text);
    // Whether the focus is in one of Vesk's own windows, as the desktop (`focused`) and the
    // toolkit both see it.
    OwnFocus ownFocus(const std::optional<FocusedWindow>& focused);
    InsertOutcome insertIntoOwnField(const QString& dictated);

    InsertionBackend& backend_;
    OwnTextField* ownField_;
};

} // namespace vesk
