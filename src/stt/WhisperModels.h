#pragma once

#include "whisper/ModelCatalog.h"

#include <QString>

namespace vesk::WhisperModels {

// The model the Whisper engine recommends for this machine, used when the user has chosen none.
inline QString recommendedDefault() {
    return QString::fromUtf8(whisper::kDefaultModel.data(),
                             static_cast<qsizetype>(whisper::kDefaultModel.size()));
}

} // namespace vesk::WhisperModels
