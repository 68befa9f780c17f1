/*
 * Writes a dictated text at the caret and reports which way worked or why each one failed. An
 * insertion first checks that the focus is still in the expected window, then whether it lies in
 * one of the program's own windows, and only then goes to the backend. There the separating space
 * is worked out once and the ways are tried one after another until one succeeds. Both entry
 * points return an empty outcome for an empty text.
 */
#include "insert/TextInserter.h"

#include "base/Graphemes.h"
#include "insert/SeparatingSpace.h"

#include <QCoreApplication>

namespace vesk {

namespace {

// How the problems of Vesk's own fields are introduced in the log.
const QString kOwnFieldWay = QStringLiteral("Vesk's own field");

} // namespace

TextInserter::TextInserter(InsertionBackend& backend, OwnTextField* ownField)
    : backend_(backend), ownField_(ownField) {
}

std::optional<FocusedWindow> TextInserter::captureFocus() {
    return backend_.focusedWindow();
}

InsertOutcome TextInserter::insert(const QString& dictated, bool allowClipboard,
                                   const std::optional<FocusedWindow>& expected) {
    InsertOutcome outcome;
    if (dictated.isEmpty())
        return outcome;
    std::optional<FocusedWindow> focused;
    // The focus is queried only when something below depends on it: a window to compare with, or
    // an own field that may hold it.
    if (expected || ownField_)
        focused = backend_.focusedWindow();
    // A focus that could not be read is an empty optional, which differs from any captured window,
    // so it stops the insertion too.
    if (expected && focused != expected) {
        outcome.windowChanged = true;
        return outcome;
    }
    switch (ownFocus(focused)) {
    case OwnFocus::textField:
        return insertIntoOwnField(dictated);
    case OwnFocus::otherControl:
        // Keys typed there would press buttons or pick list items instead of writing.
        outcome.problems << kOwnFieldWay + ": the focus is not on a text field";
        return outcome;
    case OwnFocus::elsewhere:
        break;
    }
    // Decided once: every way writes the same text.
    const QString text = separated(dictated);

    // Problems of failed ways stay in the outcome even when a later way succeeds, so success is
    // told by `method`, not by an empty problem list.
    auto tryWay = [&](InsertMethod method) {
        const WriteResult result = attempt(method, text);
        if (result.written)
            outcome.method = method;
        else
            outcome.problems << InsertMethods::wayName(method) + ": " + result.problem;
        return result.written;
    };

    if (tryWay(InsertMethod::accessibility))
        return outcome;
    if (allowClipboard) {
        // The length includes the separating space: 400 dictated characters plus a space count as
        // 401.
        const bool longText = Graphemes::longerThan(text, kTypingLimit);
        if (longText && tryWay(InsertMethod::clipboard))
            return outcome;
        if (tryWay(InsertMethod::typed))
            return outcome;
        // A long text has already tried the clipboard above, so only a short one falls back to it
        // here.
        if (!longText)
            tryWay(InsertMethod::clipboard);
        return outcome;
    }
    tryWay(InsertMethod::typed);
    return outcome;
}

// Skips the window and own-field checks and never falls back to another way.
InsertOutcome TextInserter::insertVia(InsertMethod method, const QString& dictated) {
    InsertOutcome outcome;
    if (dictated.isEmpty())
        return outcome;
    const WriteResult result = attempt(method, separated(dictated));
    if (result.written)
        outcome.method = method;
    else
        outcome.problems << InsertMethods::wayName(method) + ": " + result.problem;
    return outcome;
}

OwnFocus TextInserter::ownFocus(const std::optional<FocusedWindow>& focused) {
    if (!ownField_)
        return OwnFocus::elsewhere;
    // The desktop knows first when the focus has left Vesk; the toolkit learns it a moment later.
    // A window whose process is unknown is left to the toolkit to judge.
    if (focused && focused->pid != 0 && focused->pid != QCoreApplication::applicationPid())
        return OwnFocus::elsewhere;
    return ownField_->focus();
}

InsertOutcome TextInserter::insertIntoOwnField(const QString& dictated) {
    InsertOutcome outcome;
    // The space depends on the own field's text here, not the backend's, and a failed write ends
    // the insertion.
    const WriteResult result =
        ownField_->write(SeparatingSpace::applied(ownField_->textBeforeCaret(), dictated));
    if (result.written)
        outcome.method = InsertMethod::accessibility;
    else
        outcome.problems << kOwnFieldWay + ": " + result.problem;
    return outcome;
}

QString TextInserter::windowChangedStatus() {
    return QCoreApplication::translate("TextInserter",
                                       "Vesk did not write: the window changed. The text is in "
                                       "the history.");
}

QString TextInserter::separated(const QString& dictated) {
    return SeparatingSpace::applied(backend_.textBeforeCaret(), dictated);
}

WriteResult TextInserter::attempt(InsertMethod method, const QString& text) {
    switch (method) {
    case InsertMethod::accessibility:
        return backend_.writeViaAccessibility(text);
    case InsertMethod::typed:
        return backend_.type(text);
    case InsertMethod::clipboard:
        return backend_.paste(text);
    }
    return WriteResult::failed(QStringLiteral("unknown way of writing"));
}

} // namespace vesk
