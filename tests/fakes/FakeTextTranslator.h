#pragma once

#include "stt/TextTranslator.h"

#include <vector>

namespace vesk {

// Answers every translation at once with `reply` and remembers what it was asked.
class FakeTextTranslator final : public TextTranslator {
  public:
    struct Call {
        QString text;
        std::optional<QString> source;
        QString target;
        friend bool operator==(const Call&, const Call&) = default;
    };

    void translate(const QString& text, const std::optional<QString>& source, const QString& target,
                   Completion completion) override {
        calls.push_back({text, source, target});
        completion(reply);
    }
    QString name() const override { return QStringLiteral("Apertium"); }

    Outcome reply = QStringLiteral("translated");
    std::vector<Call> calls;
};

} // namespace vesk
