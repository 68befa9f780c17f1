/*
 * Turns a finished dictation into a Summary and one log line, from its time stamps and the phases
 * AppState went through meanwhile. started() opens the list of phases, the phaseChanged handler
 * fills it, and ended() takes and closes it. The status is read from AppState in ended(), so it
 * must be final by then.
 */
#include "app/DictationLog.h"

#include "app/AppLog.h"
#include "state/AppState.h"

namespace vesk {

namespace {

QString milliseconds(Duration duration) {
    return QStringLiteral("%1 ms").arg(duration.count());
}

// Empty when either time is missing, which leaves a part that was not reached out of the line.
std::optional<Duration> between(const std::optional<Duration>& from,
                                const std::optional<Duration>& to) {
    if (!from || !to)
        return std::nullopt;
    return *to - *from;
}

} // namespace

DictationLog::DictationLog(AppState& state, bool verbose, QObject* parent)
    : QObject(parent), state_(state), verbose_(verbose) {
    // Phase changes outside a dictation, such as those from inserting the last transcript again,
    // find no list and are not noted.
    connect(&state_, &AppState::phaseChanged, this, [this] {
        if (phases_)
            *phases_ << Phases::rawValue(state_.phase());
    });
}

void DictationLog::started(const Dictation&) {
    phases_.emplace();
}

void DictationLog::ended(const Dictation& dictation) {
    Summary summary;
    summary.mode = dictation.mode;
    summary.phases = phases_.value_or(QStringList());
    phases_.reset();
    // Each part runs from its start to the next part's start, or to the end when it was the
    // last one.
    const std::optional<Duration> end = dictation.endedAt;
    summary.recording =
        between(dictation.recordingAt, dictation.releasedAt ? dictation.releasedAt : end);
    summary.tail = between(dictation.releasedAt, dictation.tailEndedAt);
    summary.recognition =
        between(dictation.tailEndedAt, dictation.textReadyAt ? dictation.textReadyAt : end);
    // Writing takes in keeping the text in the history.
    if (dictation.insertedAt)
        summary.insertion = between(dictation.textReadyAt, end);
    summary.status = state_.status();

    // With recording at 1000, release at 3000, tail end at 3250, text at 4000 and the end at 4060,
    // this gives "recording 2000 ms, tail 250 ms, recognition 750 ms, insertion 60 ms".
    QStringList times;
    const std::pair<const char*, std::optional<Duration>> parts[] = {
        {"recording", summary.recording},
        {"tail", summary.tail},
        {"recognition", summary.recognition},
        {"insertion", summary.insertion}};
    for (const auto& [name, duration] : parts) {
        if (duration)
            times << QString::fromLatin1(name) + ' ' + milliseconds(*duration);
    }
    const QString mode = summary.mode.isWrite()
                             ? QStringLiteral("write %1").arg(*summary.mode.target())
                             : QStringLiteral("transcribe");
    const QString way = dictation.recognisedBy.isEmpty()
                            ? QString()
                            : QStringLiteral("; recognised %1").arg(dictation.recognisedBy);
    summary.line = QStringLiteral("dictation (%1): %2; %3%4; status: %5")
                       .arg(mode, summary.phases.join(QStringLiteral(" > ")),
                            times.isEmpty() ? QStringLiteral("no timings") : times.join(", "), way,
                            summary.status);
    // A failed recognition sets textReadyAt too but leaves the text null, hence the second test.
    // The text also travels in the line of the written() signal.
    if (verbose_ && dictation.textReadyAt && !dictation.text.isNull())
        summary.line += QStringLiteral("; text: \"%1\"").arg(dictation.text);
    qCDebug(lcDictation).noquote() << summary.line;
    emit written(summary);
}

} // namespace vesk
