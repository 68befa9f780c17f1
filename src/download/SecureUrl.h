#pragma once

#include <string>
#include <string_view>

namespace vesk::download {

// Why `url` may not be fetched, or an empty string. Everything is fetched over https; plain
// http is allowed to a loopback address (127.0.0.0/8, ::1, localhost), which never leaves the
// machine.
std::string checkUrl(std::string_view url);

// Why a redirect from `from` to `to` may not be followed, or an empty string: `to` must pass
// checkUrl, and a transfer that started on https never continues over plain http.
std::string checkRedirect(std::string_view from, std::string_view to);

bool isLoopbackHost(std::string_view host);

} // namespace vesk::download
