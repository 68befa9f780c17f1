#pragma once

#include "download/Result.h"
#include "update/UpdateCheck.h"

#include <filesystem>

namespace vesk::UpdateSetup {

// Where this Vesk looks for releases and whose signature it trusts: the project's feed and
// release key, compiled in. VESK_UPDATE_FEED replaces the feed's address (https, or plain http
// to this machine); in a build with the tests, VESK_UPDATE_PUBLIC_KEY (the base64 line of a
// minisign .pub file) replaces the key.
download::Result<update::UpdateSource> source();

// Where verified packages are kept: Vesk's folder in the user's cache.
std::filesystem::path packageFolder();

} // namespace vesk::UpdateSetup
