#pragma once

#include "base/OutputMode.h"
#include "base/Phase.h"
#include "platform/Clock.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace vesk {

class AppState;

// Follows the dictation under way through the phases of the application state and writes one
// debug line when it ends: the phases it passed, how long recording, the tail, recognition and
// insertion took, and the final status. The dictated text is private: it is written only when
// the user started Vesk with --verbose.
class DictationLog : public QObject {
    Q_OBJECT
  public:
    // One finished dictation. A part that did not happen has no duration.
    struct Summary {
        OutputMode mode = OutputMode::transcribe();
        QStringList phases;
        std::optional<Duration> recording, tail, recognition, insertion;
        QString status;
        QString line; // as written to the log
    };

    DictationLog(AppState& state, const Clock& clock, bool verbose, QObject* parent = nullptr);

    // A press was accepted: a new dictation opens, to be closed by the next idle or error phase.
    void pressAccepted(const OutputMode& mode);
    // The recording ended after its tail and went to recognition.
    void tailEnded();
    // Recognition produced this text (logged only when verbose).
    void recognised(const QString& text);

    // Called with every finished dictation, after its line was written.
    std::function<void(const Summary&)> onEnded;

  private:
    void phaseChanged();
    void close(Duration now);

    struct Open {
        Summary summary;
        std::optional<Duration> recordingAt, processingAt, tailEndAt, insertingAt;
        QString text;
    };

    AppState& state_;
    const Clock& clock_;
    bool verbose_;
    std::optional<Open> open_;
};

} // namespace vesk
