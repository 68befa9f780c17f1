#pragma once

#include "platform/OwnTextField.h"

class QWidget;

namespace vesk {

// Vesk's own text fields through Qt's widgets: the line edit, plain or rich text editor with the
// keyboard focus in the active window (also the line edit of an editable combo box or of a spin
// box). The text goes in as the field's own editing puts it: the selection replaced or at the
// caret, undoable, and announced as any edit (textChanged). A one-line field holds no line
// break: each becomes a space there, where a typed Return would have pressed the window's
// default button. Works only in a QApplication (nothing has the focus otherwise). Main thread.
class QtOwnTextField final : public OwnTextField {
  public:
    OwnFocus focus() override;
    QString textBeforeCaret() override;
    WriteResult write(const QString& text) override;

    // The editable text widget behind `focus`, or null when it is none.
    static QWidget* textWidget(QWidget* focus);

  private:
    // The text widget with the keyboard focus in the active window that takes text, or null.
    static QWidget* focusedField();
};

} // namespace vesk
