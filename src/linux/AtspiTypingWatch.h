#pragma once

#include "insert/TextOffsets.h"
#include "linux/AtspiAccessible.h"

#include <QString>
#include <chrono>
#include <optional>

namespace vesk {

class AtspiFocus;

// Follows the caret of the focused text object while keys are typed into it, so that the typing
// can wait until the window has read the keys pressed so far (see XTestKeyboard::type), and
// tell afterwards whether every key arrived: a desktop that types for Vesk (the RemoteDesktop
// portal) may drop a key it cannot find in its layout and still answer that it pressed it. Only
// the caret is read, never the text; a password field is not followed at all. Main thread.
class AtspiTypingWatch {
  public:
    // The longest wait for a window that does not move its caret as expected.
    static constexpr std::chrono::milliseconds kPatience{3000};

    // Looks at the focused object of process `pid` (0: any application but Vesk).
    AtspiTypingWatch(AtspiFocus& focus, qint64 pid);

    // The focused object shows a caret that typing moves.
    bool watching() const { return text_.has_value(); }

    // Waits until the caret stands after `typed` (counted from where typing began), or
    // kPatience has passed. Whether it got there (true when nothing is watched).
    bool waitFor(const QString& typed);
    // Selects what arrived since typing began, so that the next way of writing replaces it
    // instead of adding to it. Whether the field took the selection.
    bool selectTyped();

  private:
    std::optional<AtspiAccessible> text_;
    OffsetUnit unit_ = OffsetUnit::codePoints;
    bool singleLine_ = false;
    int start_ = 0;
};

} // namespace vesk
