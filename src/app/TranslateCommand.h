#pragma once

#include <QStringList>

// vesk --translate TEXT|- --to CODE [--from CODE]: translates TEXT on this computer the way
// write mode does, so users can check which languages their installed translation pairs cover.
// Without --from the language is detected from the text.
namespace vesk {
class AppContext;
}

namespace vesk::TranslateCommand {

inline constexpr const char* kSynopsis = "TEXT|- --to CODE [--from CODE]";
inline constexpr const char* kSummary =
    "translate TEXT (\"-\": standard input) with the installed Apertium pairs";

// `arguments` start with "--translate". Returns 0 with the translation printed, 1 when it
// cannot be translated here (no pair, Apertium missing), 2 for a usage error.
int run(AppContext& context, const QStringList& arguments);

} // namespace vesk::TranslateCommand
