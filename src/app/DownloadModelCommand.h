#pragma once

#include <QStringList>

// vesk --download-model NAME: downloads a Whisper model from the hub and installs it where the
// app looks for it, showing the progress (a bar on a terminal, "downloading N%" lines otherwise).
namespace vesk {
class AppContext;
}

namespace vesk::DownloadModelCommand {

// `arguments` start with "--download-model". Returns 0 when the model is installed, 1 when the
// download failed, 2 for a usage error or a name that is not a model name.
int run(AppContext& context, const QStringList& arguments);

} // namespace vesk::DownloadModelCommand
