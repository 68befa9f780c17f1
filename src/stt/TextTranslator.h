#pragma once

#include "stt/RecognitionFailure.h"

#include <QString>
#include <functional>
#include <optional>
#include <variant>

namespace vesk {

// Translates a dictation's text on this computer, for write mode when the target language is
// only known once the spoken language has been detected.
class TextTranslator {
  public:
    using Outcome = std::variant<QString, RecognitionFailure>;
    using Completion = std::function<void(const Outcome&)>;

    virtual ~TextTranslator() = default;

    // Main thread. `source` absent: the translator decides what it was given. The completion
    // runs on the main thread, at most once.
    virtual void translate(const QString& text, const std::optional<QString>& source,
                           const QString& target, Completion completion) = 0;
    // What a translated transcript names as its translator, e.g. "Apertium".
    virtual QString name() const = 0;
};

} // namespace vesk
