#pragma once

#include <QString>

namespace vesk {

// Why the write (translation) path could not produce text in the requested language.
class VeskSpeechError {
  public:
    enum class Kind {
        // The translator cannot produce `target` from the spoken language on this computer.
        translationUnavailable,
        // Write mode needs the Whisper engine; the system recogniser was chosen.
        translationRequiresWhisper,
    };

    static VeskSpeechError translationUnavailable(const QString& target) {
        return VeskSpeechError(Kind::translationUnavailable, target);
    }
    static VeskSpeechError translationRequiresWhisper() {
        return VeskSpeechError(Kind::translationRequiresWhisper, QString());
    }

    Kind kind() const { return kind_; }
    // The language code of translationUnavailable; empty otherwise.
    const QString& target() const { return target_; }
    // The user-facing text, localised.
    QString errorDescription() const;

    friend bool operator==(const VeskSpeechError&, const VeskSpeechError&) = default;

  private:
    VeskSpeechError(Kind kind, const QString& target) : kind_(kind), target_(target) {}

    Kind kind_;
    QString target_;
};

} // namespace vesk
