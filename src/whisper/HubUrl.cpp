/*
 * Builds download addresses for files on the Hugging Face hub or a mirror named in the
 * environment.
 */
#include "whisper/HubUrl.h"

#include <cstdlib>

namespace vesk::whisper {

std::string hubEndpoint() {
    const char* configured = std::getenv("HF_ENDPOINT");
    // An empty HF_ENDPOINT counts as unset.
    std::string endpoint = configured && *configured ? configured : "https://huggingface.co";
    while (!endpoint.empty() && endpoint.back() == '/')
        endpoint.pop_back();
    return endpoint;
}

std::string resolveUrl(std::string_view endpoint, std::string_view repository,
                       std::string_view file) {
    std::string url(endpoint);
    // The endpoint may come from elsewhere than hubEndpoint(), so its slashes are trimmed here
    // too.
    while (!url.empty() && url.back() == '/')
        url.pop_back();
    return url + "/" + std::string(repository) + "/resolve/main/" + std::string(file);
}

} // namespace vesk::whisper
