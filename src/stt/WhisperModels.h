#pragma once

#include "whisper/ModelCatalog.h"

#include <QString>

namespace vesk::WhisperModels {

// The model the Whisper engine recommends for this machine, used when the user has chosen none.
inline QString recommendedDefault() {
    return QString::fromUtf8(whisper::kDefaultModel.data(),
                             static_cast<qsizetype>(whisper::kDefaultModel.size()));
}

// About how many MB downloading the model takes; 0 for a name the engine does not know.
inline int downloadSizeMb(const QString& modelName) {
    return whisper::downloadSizeMb(modelName.toStdString());
}

} // namespace vesk::WhisperModels
