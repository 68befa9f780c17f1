#pragma once

#include "app/Dictation.h"
#include "base/OutputMode.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <optional>

namespace vesk {

class AppState;

// Writes one debug line per dictation when it ends: the phases it passed, how long recording,
// the tail, recognition and insertion took, and the final status. The dictated text is
// private: it is written only when the user started Vesk with --verbose. Fed by the
// controller's dictationStarted/dictationEnded; the phases come from the application state.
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

    DictationLog(AppState& state, bool verbose, QObject* parent = nullptr);

    // A dictation began: its phases are collected until it ends.
    void started(const Dictation& dictation);
    // It ended: the line is written.
    void ended(const Dictation& dictation);

  signals:
    // Every finished dictation, after its line was written.
    void written(const vesk::DictationLog::Summary& summary);

  private:
    AppState& state_;
    bool verbose_;
    std::optional<QStringList> phases_; // of the dictation under way
};

} // namespace vesk
