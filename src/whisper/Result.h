#pragma once

#include "download/Result.h"

namespace vesk::whisper {

// The engine reports its failures the way the downloads do.
using download::Error;
template <typename T> using Result = download::Result<T>;

} // namespace vesk::whisper
