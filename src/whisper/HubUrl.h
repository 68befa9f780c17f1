#pragma once

#include <string>
#include <string_view>

namespace vesk::whisper {

// The hub's address: the HF_ENDPOINT environment variable when set (the hub's own convention for
// mirrors), else https://huggingface.co; without a trailing slash.
std::string hubEndpoint();

// The address of a file of a hub repository at its main revision.
std::string resolveUrl(std::string_view endpoint, std::string_view repository,
                       std::string_view file);

} // namespace vesk::whisper
