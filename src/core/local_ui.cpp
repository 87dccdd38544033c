#include "core/local_ui.h"

#include <fmt/format.h>

namespace mirn {

bool is_local_ui_url(std::string_view url, std::uint16_t port) {
  const auto base = fmt::format("http://127.0.0.1:{}", port);
  if (url == "about:blank" || url == base) return true;
  return url.size() > base.size() && url.starts_with(base) && url[base.size()] == '/';
}

std::string_view page_start_script() {
  // The page matches the id against its `rpc` reply event, so the promise only hands the id over.
  return R"js((() => {
  let lastId = 0;
  window.rpc = (method, args) => {
    lastId += 1;
    window.ipc.postMessage(JSON.stringify({ id: lastId, method, args: args === undefined ? null : args }));
    return Promise.resolve(lastId);
  };
  document.addEventListener(
    "DOMContentLoaded",
    () => requestAnimationFrame(() => window.ipc.postMessage(JSON.stringify({ id: 0, method: "uiReady" }))),
    { once: true },
  );
})();
)js";
}

}  // namespace mirn
