#pragma once

#include "whisper/ModelCatalog.h"

#include <QString>

namespace vesk::WhisperModels {

// The model the Whisper engine recommends for this machine, used when the user has chosen none.
inline QString recommendedDefault() {
    return QString::fromUtf8(whisper::kDefaultModel.data(),
                             static_cast<qsizetype>(whisper::kDefaultModel.size()));
}

// The name people see: the hub's file name without its "ggml-" prefix ("ggml-base" -> "base",
// "ggml-large-v3-turbo-q8_0" -> "large-v3-turbo-q8_0").
inline QString displayName(const QString& model) {
    static const QString prefix = QStringLiteral("ggml-");
    return model.startsWith(prefix) ? model.mid(prefix.size()) : model;
}

// About how many bytes the model downloads, or 0 when the engine does not know the name.
inline qint64 downloadSize(const QString& model) {
    return qint64(whisper::downloadSizeMb(model.toStdString())) * 1000 * 1000;
}

} // namespace vesk::WhisperModels
