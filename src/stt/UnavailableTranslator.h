#pragma once

#include "stt/TextTranslator.h"

namespace vesk {

// Stands in for the on-device translator until it is built: every translation reports that
// the target language cannot be produced on this computer.
class UnavailableTranslator final : public TextTranslator {
  public:
    void translate(const QString&, const std::optional<QString>&, const QString& target,
                   Completion completion) override {
        completion(RecognitionFailure(VeskSpeechError::translationUnavailable(target)));
    }
    QString name() const override { return QStringLiteral("no translator"); }
};

} // namespace vesk
