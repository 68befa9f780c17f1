#pragma once

#include "platform/InsertionBackend.h"

#include <QString>
#include <vector>

namespace vesk {

// Records exactly what each way of writing was asked to write, in order, and answers as the
// test says; writes nothing anywhere.
class FakeInsertionBackend final : public InsertionBackend {
  public:
    enum class Way { accessibility, typing, paste };
    struct Call {
        Way way;
        QString text;
        friend bool operator==(const Call&, const Call&) = default;
    };

    std::optional<FocusedWindow> focusedWindow() override { return focus; }
    QString textBeforeCaret() override { return beforeCaret; }
    WriteResult writeViaAccessibility(const QString& text) override {
        return record(Way::accessibility, text, accessibilityWorks);
    }
    WriteResult type(const QString& text) override {
        return record(Way::typing, text, typingWorks);
    }
    WriteResult paste(const QString& text) override { return record(Way::paste, text, pasteWorks); }

    std::optional<FocusedWindow> focus = FocusedWindow{0x400007, 4242, "Gedit"};
    // What the focused field shows before its caret.
    QString beforeCaret;
    bool accessibilityWorks = true;
    bool typingWorks = true;
    bool pasteWorks = true;
    std::vector<Call> calls;

  private:
    WriteResult record(Way way, const QString& text, bool works) {
        calls.push_back({way, text});
        return works ? WriteResult::done() : WriteResult::failed(QStringLiteral("refused"));
    }
};

} // namespace vesk
