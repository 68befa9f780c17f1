#pragma once

#include "platform/InsertionBackend.h"

#include <QString>

namespace vesk {

class AtspiFocus;

// Writes into the focused text object through AT-SPI's editable-text interface: the smallest
// edit that splices the transcript in at the caret (or over the selection), read back and
// compared; a write that did not come out exactly as planned is undone. Password fields are
// neither read nor written. Main thread.
class AtspiTextWriter {
  public:
    explicit AtspiTextWriter(AtspiFocus& focus);

    // Writes into the focused object of process `pid` (0: any application but Vesk).
    WriteResult write(const QString& text, qint64 pid);

    // The last few characters before the caret (or the selection) of the focused object of
    // process `pid`; empty when there are none or they cannot be read (see
    // InsertionBackend::textBeforeCaret).
    QString textBeforeCaret(qint64 pid);

    // The focused object of process `pid` is a terminal (which pastes with Ctrl+Shift+V).
    bool focusIsTerminal(qint64 pid);

  private:
    AtspiFocus& focus_;
};

} // namespace vesk
