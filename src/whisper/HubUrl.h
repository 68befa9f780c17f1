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

// Why `url` may not be fetched, or an empty string. Models are fetched over https only; plain
// http is allowed to a loopback address (127.0.0.0/8, ::1, localhost), which never leaves the
// machine.
std::string checkUrl(std::string_view url);

// Why a redirect from `from` to `to` may not be followed, or an empty string: `to` must pass
// checkUrl, and a transfer that started on https never continues over plain http.
std::string checkRedirect(std::string_view from, std::string_view to);

bool isLoopbackHost(std::string_view host);

} // namespace vesk::whisper
