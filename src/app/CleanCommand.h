#pragma once

#include <QStringList>

// vesk --clean TEXT|- [--language both|english|spanish|other]: prints what Vesk would insert for
// a raw recogniser text, with the user's dictionary and filler setting. Lets users check their
// dictionary entries and snippets without dictating.
namespace vesk {
class AppContext;
}

namespace vesk::CleanCommand {

// `arguments` start with "--clean". Returns 0, or 2 for a usage error.
int run(AppContext& context, const QStringList& arguments);

} // namespace vesk::CleanCommand
