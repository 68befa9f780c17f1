#include "linux/AtspiRef.h"

#include "linux/AtspiTypingWatch.h"

#include "linux/AtspiFocus.h"
#include "linux/AtspiToolkit.h"

#include <thread>

namespace vesk {

AtspiTypingWatch::AtspiTypingWatch(AtspiFocus& focus, qint64 pid) {
    AtspiRef<AtspiAccessible> object(focus.focusedObject(pid));
    if (!object)
        return;
    GError* error = nullptr;
    const AtspiRole role = atspi_accessible_get_role(object.get(), &error);
    if (failed(error) || role == ATSPI_ROLE_PASSWORD_TEXT)
        return;
    AtspiRef<AtspiText> text(atspi_accessible_get_text_iface(object.get()));
    if (!text)
        return;
    // Typing replaces the selection: it starts where the selection does.
    int start = atspi_text_get_caret_offset(text.get(), &error);
    if (failed(error) || start < 0)
        return;
    if (atspi_text_get_n_selections(text.get(), &error) > 0 && !failed(error)) {
        if (AtspiRange* range = atspi_text_get_selection(text.get(), 0, &error)) {
            start = std::min(range->start_offset, range->end_offset);
            g_free(range);
        }
    }
    g_clear_error(&error);
    AtspiStateSet* states = atspi_accessible_get_state_set(object.get());
    singleLine_ = states && atspi_state_set_contains(states, ATSPI_STATE_SINGLE_LINE);
    if (states)
        g_object_unref(states);
    unit_ = AtspiToolkit::of(object.get()).unit;
    start_ = start;
    text_ = std::move(text);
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
        GError* error = nullptr;
        const int caret = atspi_text_get_caret_offset(text_.get(), &error);
        if (failed(error) || caret >= expected)
            return;
        std::this_thread::sleep_for(5ms);
    }
}

} // namespace vesk
