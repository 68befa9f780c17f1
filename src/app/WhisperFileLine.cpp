#include "app/WhisperFileLine.h"

#include "stt/SpeechTranscriber.h"
#include "stt/WhisperTranscriber.h"

#include <QElapsedTimer>
#include <QEventLoop>

namespace vesk::WhisperFileLine {

QString format(const QString& model, const QString& language, double seconds, const QString& text) {
    return QStringLiteral("whisper/") + model + QStringLiteral("\tlang ") + language +
           QString::asprintf("\t%.2fs\t", seconds) + text;
}

int run(WhisperTranscriber& whisper, const QString& model, const QString& filePath,
        const std::optional<QString>& language, const std::function<void(const QString&)>& write) {
    // The options a dictation decodes with, so that the line shows what a dictation would write.
    const whisper::DecodingOptions options =
        SpeechTranscriber::transcribeOptions(language, whisper.maximumTokenContext());
    QEventLoop loop;
    int status = -1;
    QElapsedTimer started;
    started.start();
    whisper.decode(filePath, options, [&](const WhisperDecoding::Outcome& outcome) {
        const double seconds = static_cast<double>(started.nsecsElapsed()) / 1e9;
        if (const auto* failure = std::get_if<WhisperDecoding::Failure>(&outcome)) {
            if (failure->nothingRecognised) {
                write(format(model, QStringLiteral("-"), seconds, QString()));
                status = 0;
            } else {
                write(QStringLiteral("whisper/") + model + QStringLiteral("\tERROR\t") +
                      failure->description);
                status = 1;
            }
        } else {
            const auto& decoded = std::get<WhisperDecoding::Decoded>(outcome);
            write(format(model, decoded.language.value_or(language.value_or(QStringLiteral("-"))),
                         seconds, decoded.text));
            status = 0;
        }
        loop.quit();
    });
    // A missing model answers before decode returns.
    if (status < 0)
        loop.exec();
    return status;
}

} // namespace vesk::WhisperFileLine
