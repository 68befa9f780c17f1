#pragma once

#include <filesystem>

namespace vesk::download {

// Makes the folder's entries (a rename into it, a new file) durable. Returns false on failure,
// which callers may ignore: the data itself was already synced.
bool syncFolder(const std::filesystem::path& folder);

} // namespace vesk::download
