#pragma once

#include <QString>
#include <optional>

namespace vesk {

// What a dictation is written as: in the language it was spoken (transcribe), or in the
// language `target` (write), translated when the speech is in another language.
class OutputMode {
  public:
    static OutputMode transcribe() { return OutputMode(); }
    static OutputMode write(const QString& target) { return OutputMode(target); }

    bool isWrite() const { return isWrite_; }
    bool isTranscribe() const { return !isWrite_; }
    // The language to write in; nothing in transcribe mode.
    std::optional<QString> target() const {
        return isWrite_ ? std::optional<QString>(target_) : std::nullopt;
    }

    // Targets compare as exact, case-sensitive strings.
    friend bool operator==(const OutputMode&, const OutputMode&) = default;

  private:
    OutputMode() = default;
    explicit OutputMode(const QString& target) : isWrite_(true), target_(target) {}

    bool isWrite_ = false;
    QString target_;
};

} // namespace vesk
