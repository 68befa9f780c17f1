#pragma once

#include <QStringList>

// vesk --devices: lists the input devices, one per line: identifier, tab, name, and a third
// field "(default)" on the server's default input.
namespace vesk {
class AppContext;
}

namespace vesk::DevicesCommand {
int run(AppContext& context, const QStringList& arguments);
}
