#pragma once

#include <QString>
#include <optional>

namespace vesk {

// How a transcript reached the focused field.
enum class InsertMethod { accessibility, typed, clipboard };

namespace InsertMethods {

// "accessibility", "typed" or "clipboard".
QString rawValue(InsertMethod method);

// The status line after `count` characters went in, naming the write-mode target language (such
// as "EN") when there is one: "12 characters typed in EN." Localised; English is the fallback.
QString status(InsertMethod method, qsizetype count, const std::optional<QString>& target);

// The status line after the last transcript was inserted again.
QString lastTranscriptStatus(InsertMethod method);

// The way of writing as the command line and the logs name it: "accessibility", "typing" or
// "paste"; and back from that name (nothing for any other text).
QString wayName(InsertMethod method);
std::optional<InsertMethod> fromWayName(const QString& name);

} // namespace InsertMethods

} // namespace vesk
