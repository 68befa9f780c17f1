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

void AtspiTypingWatch::waitFor(const QString& typed) {
    if (!text_)
        return;
    QString shown = typed;
    // A Return moves no caret in a one-line field.
    if (singleLine_)
        shown.remove(QLatin1Char('\n'));
    const int expected = start_ + int(TextOffsets::length(shown, unit_));
    using namespace std::chrono;
    const auto deadline = steady_clock::now() + kPatience;
    while (steady_clock::now() < deadline) {
        const std::optional<int> caret = text_->caret();
        if (!caret || *caret >= expected)
            return;
        std::this_thread::sleep_for(5ms);
    }
}

} // namespace vesk
