#pragma once

#include <QStringList>

// vesk --record SECONDS FILE [--device ID]: records that long from the microphone the way a
// dictation does, copies the recording to FILE and prints the frames written, the format and
// the peak level, so a user can check their microphone without the app.
namespace vesk {
class AppContext;
}

namespace vesk::RecordCommand {
inline constexpr const char* kSynopsis = "SECONDS FILE [--device ID]";
inline constexpr const char* kSummary = "record from the microphone into FILE to check it";
int run(AppContext& context, const QStringList& arguments);
} // namespace vesk::RecordCommand
