#pragma once

#include <QStringList>

// vesk --models: the Whisper models Vesk offers, the default, and those installed with their
// sizes on disk.
namespace vesk {
class AppContext;
}

namespace vesk::ModelsCommand {

// `arguments` start with "--models". Returns 0, or 2 for a usage error.
int run(AppContext& context, const QStringList& arguments);

} // namespace vesk::ModelsCommand
