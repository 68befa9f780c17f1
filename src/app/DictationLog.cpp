#include "app/DictationLog.h"

#include "app/AppLog.h"
#include "state/AppState.h"

namespace vesk {

namespace {

QString milliseconds(Duration duration) {
    return QStringLiteral("%1 ms").arg(duration.count());
}

} // namespace

DictationLog::DictationLog(AppState& state, const Clock& clock, bool verbose, QObject* parent)
    : QObject(parent), state_(state), clock_(clock), verbose_(verbose) {
    connect(&state_, &AppState::phaseChanged, this, &DictationLog::phaseChanged);
}

void DictationLog::pressAccepted(const OutputMode& mode) {
    open_ = Open{};
    open_->summary.mode = mode;
}

void DictationLog::tailEnded() {
    if (open_)
        open_->tailEndAt = clock_.now();
}

void DictationLog::recognised(const QString& text) {
    if (open_)
        open_->text = text;
}

void DictationLog::phaseChanged() {
    if (!open_)
        return;
    const Phase phase = state_.phase();
    const Duration now = clock_.now();
    open_->summary.phases << Phases::rawValue(phase);
    switch (phase) {
    case Phase::recording:
        open_->recordingAt = now;
        break;
    case Phase::processing:
        open_->processingAt = now;
        break;
    case Phase::inserting:
        open_->insertingAt = now;
        break;
    case Phase::idle:
    case Phase::error:
        close(now);
        break;
    case Phase::arming:
        break;
    }
}

void DictationLog::close(Duration now) {
    Open open = std::move(*open_);
    open_.reset();
    Summary& summary = open.summary;
    if (open.recordingAt)
        summary.recording = open.processingAt.value_or(now) - *open.recordingAt;
    if (open.processingAt && open.tailEndAt)
        summary.tail = *open.tailEndAt - *open.processingAt;
    if (open.tailEndAt)
        summary.recognition = open.insertingAt.value_or(now) - *open.tailEndAt;
    if (open.insertingAt)
        summary.insertion = now - *open.insertingAt;
    summary.status = state_.status();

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
    summary.line =
        QStringLiteral("dictation (%1): %2; %3; status: %4")
            .arg(mode, summary.phases.join(QStringLiteral(" > ")),
                 times.isEmpty() ? QStringLiteral("no timings") : times.join(", "), summary.status);
    if (verbose_ && !open.text.isNull())
        summary.line += QStringLiteral("; text: \"%1\"").arg(open.text);
    qCDebug(lcDictation).noquote() << summary.line;
    if (onEnded)
        onEnded(summary);
}

} // namespace vesk
