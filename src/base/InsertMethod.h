#pragma once

#include <QString>

namespace vesk {

// How a transcript reached the focused field.
enum class InsertMethod { accessibility, typed, clipboard };

} // namespace vesk
