/*
 * Writes a transcript by asking the backend for one way after another until one reports success. A
 * captured window is compared with the focus first, then the text before the caret is read once to
 * settle the separating space, and only then does writing begin. Failures are collected as they
 * happen, so an outcome can name a method and still list the ways that failed before it.
 */
#include "insert/TextInserter.h"

#include "base/Graphemes.h"
#include "insert/SeparatingSpace.h"

#include <QCoreApplication>

namespace vesk {

TextInserter::TextInserter(InsertionBackend& backend) : backend_(backend) {
}

std::optional<FocusedWindow> TextInserter::captureFocus() {
    return backend_.focusedWindow();
}

InsertOutcome TextInserter::insert(const QString& dictated, bool allowClipboard,
                                   const std::optional<FocusedWindow>& expected) {
    InsertOutcome outcome;
    if (dictated.isEmpty())
        return outcome;
    // An unreadable focus is an empty optional, which differs from a captured window and so stops
    // the insertion too.
    if (expected && backend_.focusedWindow() != expected) {
        outcome.windowChanged = true;
        return outcome;
    }
    // Decided once: every way writes the same text.
    const QString text = separated(dictated);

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
        // A long text tries the clipboard and then typing, a short one the reverse. The length
        // includes any space added in front.
        const bool longText = Graphemes::longerThan(text, kTypingLimit);
        if (longText && tryWay(InsertMethod::clipboard))
            return outcome;
        if (tryWay(InsertMethod::typed))
            return outcome;
        if (!longText)
            tryWay(InsertMethod::clipboard);
        return outcome;
    }
    tryWay(InsertMethod::typed);
    return outcome;
}

// Neither checks the focus nor falls back to another way.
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

QString TextInserter::windowChangedStatus() {
    return QCoreApplication::translate("TextInserter",
                                       "Vesk did not write: the window changed. The text is in "
                                       "the history.");
}

QString TextInserter::separated(const QString& dictated) {
    // Must run before anything is written, since it depends on what stands before the caret at
    // that moment.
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
