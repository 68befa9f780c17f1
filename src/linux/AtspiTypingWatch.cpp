/*
 * Judges typing by how far the caret has moved from a starting offset recorded once, in the
 * constructor. waitFor() polls until the caret reaches that offset plus the length of the typed
 * text, and selectTyped() uses the same offset as the start of its selection. An object that fails
 * a check in the constructor leaves nothing to watch, and both methods then return at once.
 */
#include "linux/AtspiTypingWatch.h"

#include "linux/AtspiFocus.h"
#include "linux/AtspiToolkit.h"

#include <algorithm>
#include <thread>

namespace vesk {

AtspiTypingWatch::AtspiTypingWatch(AtspiFocus& focus, qint64 pid) {
    std::optional<AtspiAccessible> object = focus.focusedObject(pid);
    if (!object)
        return;
    const std::optional<AtspiRole> role = object->role();
    if (!role || *role == ATSPI_ROLE_PASSWORD_TEXT || !object->implements("org.a11y.atspi.Text"))
        return;
    // Typing replaces the selection: it starts where the selection does.
    std::optional<int> start = object->caret();
    if (!start || *start < 0)
        return;
    if (object->selectionCount().value_or(0) > 0) {
        if (const auto range = object->selection(0))
            start = std::min(range->first, range->second);
    }
    singleLine_ = object->states().has(ATSPI_STATE_SINGLE_LINE);
    unit_ = AtspiToolkit::of(*object).unit;
    start_ = *start;
    text_ = std::move(object);
}

bool AtspiTypingWatch::waitFor(const QString& typed) {
    if (!text_)
        return true;
    QString shown = typed;
    // A Return moves no caret in a one-line field.
    if (singleLine_)
        shown.remove(QLatin1Char('\n'));
    // `typed` is everything since the start, not the latest piece: with start_ 10 and "abc" the
    // caret must reach 13.
    const int expected = start_ + int(TextOffsets::length(shown, unit_));
    using namespace std::chrono;
    const auto deadline = steady_clock::now() + kPatience;
    while (steady_clock::now() < deadline) {
        const std::optional<int> caret = text_->caret();
        // A caret that cannot be read any more tells nothing against the typing.
        if (!caret || *caret >= expected)
            return true;
        std::this_thread::sleep_for(5ms);
    }
    return false;
}

bool AtspiTypingWatch::selectTyped() {
    if (!text_)
        return false;
    const std::optional<int> caret = text_->caret();
    // No caret to read is a failure; a caret at or before the start means nothing arrived, which
    // succeeds without selecting.
    if (!caret || *caret <= start_)
        return caret.has_value();
    // setSelection() changes an existing selection; when it fails, addSelection() creates one.
    return text_->setSelection(0, start_, *caret) || text_->addSelection(start_, *caret);
}

} // namespace vesk
