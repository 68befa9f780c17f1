#pragma once

#include <QString>

// Where recordings live while they wait to be transcribed. Recordings are private speech, so
// the folder is readable by its owner only: $XDG_RUNTIME_DIR/vesk, or, without a usable runtime
// folder, "vesk-<uid>" in the temporary folder, created with mode 0700.
namespace vesk::RecordingFolder {

// Creates the folder when needed and returns its path. A folder that is a symbolic link,
// belongs to someone else or cannot be made private is refused; when no private folder can be
// had the result is empty.
QString ensure();

} // namespace vesk::RecordingFolder
