#include "linux/SwayLiveBindings.h"

#include "linux/SwayIpc.h"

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
    // A mode's bindings as plain commands, run while sway is in that mode.
    QStringList block;
    QString placeholder;
    for (const QString& raw : config.split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (const QRegularExpressionMatch start = kModeStart.match(line); start.hasMatch()) {
            mode = start.captured(1);
            continue;
        }
        if (line == QLatin1String("}") && !mode.isEmpty()) {
            // "mode NAME bindcode ..." makes the mode, but at run time keeps the quotes of the
            // command it binds: it only makes the mode here (with a binding that the first one
            // of the block then replaces); the block's bindings go in while sway is in it.
            if (!block.isEmpty())
                result << QStringLiteral("mode %1 %2 nop").arg(mode, placeholder)
                       << QStringLiteral("mode %1").arg(mode) << block
                       << QStringLiteral("mode default");
            mode.clear();
            block.clear();
            continue;
        }
        const QRegularExpressionMatch binding = kBinding.match(line);
        if (!binding.hasMatch())
            continue;
        QString command = binding.captured(4);
        command.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
        command.replace(QLatin1Char('"'), QStringLiteral("\\\""));
        const QString bound =
            binding.captured(1) + binding.captured(2) + QLatin1Char(' ') + binding.captured(3);
        const QString text = bound + QStringLiteral(" \"") + command + QLatin1Char('"');
        if (mode.isEmpty()) {
            result << text;
        } else {
            if (block.isEmpty())
                placeholder = bound;
            block << text;
        }
    }
    return result;
}

QString runOnRunningSway(const QStringList& commands) {
    return SwayIpc::runCommands(commands);
}

} // namespace vesk::SwayLiveBindings
