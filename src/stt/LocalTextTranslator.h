/*
 * Fits the on-device translator to the interface the dictation uses. translate() passes its
 * arguments on unchanged and turns the outcome into either the translated text or a
 * RecognitionFailure built from the error.
 */
#pragma once

#include "stt/LocalTranslator.h"
#include "stt/TextTranslator.h"

namespace vesk {

// The dictation's translator: the on-device translator, its errors shown as the status line.
class LocalTextTranslator final : public TextTranslator {
  public:
    explicit LocalTextTranslator(LocalTranslator& translator) : translator_(translator) {}

    void translate(const QString& text, const std::optional<QString>& source, const QString& target,
                   Completion completion) override {
        translator_.translate(
            text, source, target,
            [completion = std::move(completion)](const LocalTranslator::Outcome& outcome) {
                if (const auto* error = std::get_if<VeskSpeechError>(&outcome))
                    completion(RecognitionFailure(*error));
                else
                    completion(std::get<QString>(outcome));
            });
    }
    QString name() const override { return QStringLiteral("Apertium"); }

  private:
    // Not owned: the translator must outlive this object.
    LocalTranslator& translator_;
};

} // namespace vesk
