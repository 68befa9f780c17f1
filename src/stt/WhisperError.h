#pragma once

#include <QString>

namespace vesk {

// Why the Whisper transcriber produced no text.
class WhisperError {
  public:
    enum class Kind {
        failed,       // a download, load or recognition failed; the engine's description
        notInstalled, // the chosen model is not in its folder
        empty,        // the recording held nothing but noise
    };

    static WhisperError failed(const QString& description) {
        return WhisperError(Kind::failed, description);
    }
    static WhisperError notInstalled() { return WhisperError(Kind::notInstalled, QString()); }
    static WhisperError empty() { return WhisperError(Kind::empty, QString()); }

    Kind kind() const { return kind_; }
    // The user-facing text: the engine's description unchanged, or a fixed localised text.
    QString errorDescription() const;

    friend bool operator==(const WhisperError&, const WhisperError&) = default;

  private:
    WhisperError(Kind kind, const QString& description) : kind_(kind), description_(description) {}

    Kind kind_;
    QString description_;
};

} // namespace vesk
