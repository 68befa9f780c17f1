#include "linux/SwayLiveBindings.h"

#include "linux/SwayIpc.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace vesk::SwayLiveBindings {

namespace {

// "bindcode --release 108 mode default; exec vesk --end": the keyword, its options and key,
// then the command.
const QRegularExpression
    kBinding(QStringLiteral(R"(^(bindcode|bindsym)((?:\s+--\S+)*)\s+(\S+)\s+(.+)$)"));
const QRegularExpression kModeStart(QStringLiteral(R"(^mode\s+("[^"]+"|\S+)\s*\{$)"));

} // namespace

QStringList commands(const QString& config) {
    QStringList result;
    QString mode;
    for (const QString& raw : config.split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (const QRegularExpressionMatch start = kModeStart.match(line); start.hasMatch()) {
            mode = start.captured(1);
            continue;
        }
        if (line == QLatin1String("}")) {
            mode.clear();
            continue;
        }
        const QRegularExpressionMatch binding = kBinding.match(line);
        if (!binding.hasMatch())
            continue;
        QString command = binding.captured(4);
        command.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
        command.replace(QLatin1Char('"'), QStringLiteral("\\\""));
        QString text = binding.captured(1) + binding.captured(2) + QLatin1Char(' ') +
                       binding.captured(3) + QStringLiteral(" \"") + command + QLatin1Char('"');
        if (!mode.isEmpty())
            text = QStringLiteral("mode ") + mode + QLatin1Char(' ') + text;
        result << text;
    }
    return result;
}

QString runOnRunningSway(const QStringList& commands) {
    if (qEnvironmentVariableIsEmpty("SWAYSOCK"))
        return QStringLiteral("not running under sway (SWAYSOCK is not set)");
    for (const QString& command : commands) {
        const std::optional<QByteArray> answer =
            SwayIpc::request(SwayIpc::kRunCommand, command.toUtf8());
        if (!answer)
            return QStringLiteral("sway did not answer on its IPC socket");
        for (const QJsonValue result : QJsonDocument::fromJson(*answer).array()) {
            if (!result.toObject().value(QLatin1String("success")).toBool())
                return QStringLiteral("sway refused \"%1\": %2")
                    .arg(command, result.toObject().value(QLatin1String("error")).toString());
        }
    }
    return {};
}

} // namespace vesk::SwayLiveBindings
