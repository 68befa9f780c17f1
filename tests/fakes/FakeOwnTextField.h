#pragma once

#include "platform/OwnTextField.h"

#include <QStringList>

namespace vesk {

// Vesk's own windows as the test sets them up: where the focus is, what its field shows
// before the caret, whether it takes a text; records what was written.
class FakeOwnTextField final : public OwnTextField {
  public:
    OwnFocus focus() override { return focusIs; }
    QString textBeforeCaret() override { return beforeCaret; }
    WriteResult write(const QString& text) override {
        written << text;
        return takesText ? WriteResult::done()
                         : WriteResult::failed(QStringLiteral("the field refused it"));
    }

    OwnFocus focusIs = OwnFocus::elsewhere;
    QString beforeCaret;
    bool takesText = true;
    QStringList written;
};

} // namespace vesk
