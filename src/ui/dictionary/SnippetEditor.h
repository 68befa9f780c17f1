#pragma once

#include "ui/style/FramedField.h"

class QPlainTextEdit;

namespace vesk {

// The editor for a snippet's text: several lines in a 12-pixel font, 64 pixels high, in a
// rounded frame. Tab leaves it, so the keyboard can move on through the form; Return is a new
// line.
class SnippetEditor : public FramedField {
    Q_OBJECT
  public:
    static constexpr int kHeight = 64;

    explicit SnippetEditor(QWidget* parent = nullptr);

    QPlainTextEdit* editor() const;
};

} // namespace vesk
