#pragma once

#include <QStringList>

// vesk --devices: lists the input devices, one per line: identifier, tab, name, and a third
// field "(default)" on the server's default input.
namespace DevicesCommand {
int run(const QStringList& arguments);
}
