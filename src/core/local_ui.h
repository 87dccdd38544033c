#pragma once

#include <cstdint>
#include <string_view>

// What keeps the webviews and their messages on the loopback UI server. Any thread.

namespace mirn {

/// True for "http://127.0.0.1:{port}", anything below it after a '/', and "about:blank". Exact bytes: the '/' keeps
/// port 80801 from passing for 8080, and a host name or a capital letter is refused.
bool is_local_ui_url(std::string_view url, std::uint16_t port);

/// Runs first in every document of a page webview. It defines `window.rpc(method, args)`, which posts
/// {"id","method","args"} and resolves with the id, and posts {"id":0,"method":"uiReady"} on the first frame after
/// the document has loaded.
std::string_view page_start_script();

}  // namespace mirn
