#include "linux/ApertiumPipeline.h"

#include <QProcess>

#include <algorithm>
#include <csignal>
#include <limits>
#include <string>
#include <sys/types.h>
#include <unistd.h>

namespace vesk {

namespace {

using namespace std::chrono_literals;

// How long the stages get to finish on the end of their input before they are killed.
constexpr int kGracefulStopMs = 2000;
// The name bash gives the script ($0) in its messages.
const QString kScriptName = QStringLiteral("vesk-apertium");

constexpr char kSpecial[] = "\\[]^$/@<>{}";

int remainingMs(const QDeadlineTimer& deadline) {
    const qint64 left = deadline.remainingTime();
    if (left < 0)
        return -1;
    return int(std::min<qint64>(left, std::numeric_limits<int>::max()));
}

} // namespace

ApertiumPipeline::ApertiumPipeline(Options options) : options_(std::move(options)) {
}

ApertiumPipeline::~ApertiumPipeline() {
    stop();
}

QByteArray ApertiumPipeline::escape(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    QByteArray escaped;
    escaped.reserve(utf8.size() + utf8.size() / 8 + 2);
    for (const char c : utf8) {
        if (c == '\0')
            continue;
        if (std::char_traits<char>::find(kSpecial, sizeof kSpecial - 1, c))
            escaped += '\\';
        escaped += c;
    }
    return escaped;
}

QString ApertiumPipeline::unescape(const QByteArray& stream) {
    QByteArray plain;
    plain.reserve(stream.size());
    for (qsizetype i = 0; i < stream.size(); ++i) {
        if (stream[i] == '\\' && i + 1 < stream.size())
            ++i;
        plain += stream[i];
    }
    return QString::fromUtf8(plain);
}

qint64 ApertiumPipeline::processGroup() const {
    return running() ? processGroup_ : 0;
}

bool ApertiumPipeline::running() const {
    return process_ && process_->state() == QProcess::Running;
}

TranslationReply ApertiumPipeline::translate(const QString& text, QDeadlineTimer deadline) {
    // The blank before the NUL matters: without it the last word waits for more input.
    const QByteArray request = escape(text) + QByteArray("\n\0", 2);
    QString lastEnd;
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!running()) {
            stop(false); // whatever is left of a pipeline that ended
            const QString error = start(deadline);
            if (!error.isEmpty())
                return TranslationReply::failed(error);
        }
        QByteArray answer;
        switch (exchange(request, deadline, answer)) {
        case Exchange::answered: {
            QString translated = unescape(answer);
            if (translated.endsWith(QLatin1Char('\n')))
                translated.chop(1);
            return TranslationReply::translated(translated);
        }
        case Exchange::timedOut:
            stop(false);
            return TranslationReply::failed(QStringLiteral("Apertium did not answer in time"));
        case Exchange::ended:
            // Killed or crashed since the last text: a fresh pipeline gets one more try.
            lastEnd = endedReason();
            stop(false);
            break;
        }
    }
    return TranslationReply::failed(lastEnd);
}

QString ApertiumPipeline::loadScript(QDeadlineTimer deadline) {
    QProcess generator;
    generator.start(options_.modeScriptProgram, {QStringLiteral("-z"), options_.modeFile});
    if (!generator.waitForStarted(remainingMs(deadline)))
        return QStringLiteral("cannot run %1: %2")
            .arg(options_.modeScriptProgram, generator.errorString());
    generator.closeWriteChannel();
    if (!generator.waitForFinished(remainingMs(deadline))) {
        generator.kill();
        generator.waitForFinished();
        return QStringLiteral("%1 did not answer in time").arg(options_.modeScriptProgram);
    }
    const QString script = QString::fromUtf8(generator.readAllStandardOutput()).trimmed();
    if (generator.exitStatus() != QProcess::NormalExit || generator.exitCode() != 0 ||
        script.isEmpty()) {
        const QString why = QString::fromUtf8(generator.readAllStandardError()).trimmed();
        return QStringLiteral("%1 could not read %2%3")
            .arg(options_.modeScriptProgram, options_.modeFile,
                 why.isEmpty() ? QString() : QStringLiteral(": ") + why);
    }
    script_ = script;
    return QString();
}

QString ApertiumPipeline::start(QDeadlineTimer deadline) {
    if (script_.isEmpty()) {
        const QString error = loadScript(deadline);
        if (!error.isEmpty())
            return error;
    }
    process_ = std::make_unique<QProcess>();
    // Its own process group, so that stop() reaches every stage of the script.
    process_->setChildProcessModifier([] { ::setpgid(0, 0); });
    // $1 "-n": generation without the marks Apertium puts on unknown words; $2: no tagger
    // option.
    process_->start(QStringLiteral("bash"),
                    {QStringLiteral("-c"), script_, kScriptName, QStringLiteral("-n"), QString()});
    if (!process_->waitForStarted(remainingMs(deadline))) {
        const QString error = QStringLiteral("cannot start Apertium: ") + process_->errorString();
        process_.reset();
        return error;
    }
    processGroup_ = process_->processId();
    pending_.clear();
    return QString();
}

ApertiumPipeline::Exchange ApertiumPipeline::exchange(const QByteArray& request,
                                                      QDeadlineTimer deadline, QByteArray& answer) {
    if (process_->write(request) != request.size())
        return Exchange::ended;
    for (;;) {
        // Reading also lets Qt write what is left of a long request.
        pending_ += process_->readAllStandardOutput();
        const qsizetype end = pending_.indexOf('\0');
        if (end >= 0) {
            answer = pending_.left(end);
            pending_.remove(0, end + 1);
            // Warnings of the stages would otherwise pile up for as long as the pipeline runs.
            process_->readAllStandardError();
            return Exchange::answered;
        }
        if (process_->state() != QProcess::Running)
            return Exchange::ended;
        if (deadline.hasExpired())
            return Exchange::timedOut;
        if (!process_->waitForReadyRead(remainingMs(deadline)) &&
            process_->state() == QProcess::Running && !deadline.hasExpired()) {
            // Standard output was closed while the script runs on: no answer can come.
            process_->waitForFinished(remainingMs(deadline));
        }
    }
}

QString ApertiumPipeline::endedReason() {
    QString why;
    if (process_)
        why = QString::fromUtf8(process_->readAllStandardError()).trimmed();
    return QStringLiteral("Apertium stopped") +
           (why.isEmpty() ? QString() : QStringLiteral(": ") + why.left(500));
}

void ApertiumPipeline::stop(bool graceful) {
    if (!process_)
        return;
    const pid_t group = pid_t(processGroup_);
    bool allEnded = false;
    if (process_->state() != QProcess::NotRunning) {
        if (graceful) {
            // bash waits for every stage, so its normal end means the whole pipeline ended.
            process_->closeWriteChannel();
            allEnded = process_->waitForFinished(kGracefulStopMs) &&
                       process_->exitStatus() == QProcess::NormalExit;
        }
        if (!allEnded && group > 0)
            ::kill(-group, SIGKILL);
        process_->waitForFinished(kGracefulStopMs);
    } else if (group > 0 && process_->exitStatus() != QProcess::NormalExit) {
        // bash itself was killed: stages it started may still be running in its group.
        ::kill(-group, SIGKILL);
    }
    process_.reset();
    processGroup_ = 0;
    pending_.clear();
}

} // namespace vesk
