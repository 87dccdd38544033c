#include "server/ui_request.h"

#include <fmt/format.h>

#include "base/encoding.h"
#include "base/text.h"
#include "server/ads_document.h"
#include "server/embedded_files.h"
#include "server/media_routes.h"
#include "server/ui_state_script.h"

namespace mirn {
namespace {

constexpr std::string_view kPlainText = "text/plain; charset=UTF-8";

bool is_our_host(std::optional<std::string_view> host, std::uint16_t port) {
  if (!host) return false;
  const auto value = to_lower_ascii(*host);
  return value == fmt::format("127.0.0.1:{}", port) || value == fmt::format("localhost:{}", port);
}

/// The target without its query and fragment, decoded: an encoded '?' or '#' stays part of the path.
std::string path_of(std::string_view target) { return decode_url_path(target.substr(0, target.find_first_of("?#"))); }

UiAnswer forbidden() { return {403, {ui_header("Content-Type", kPlainText)}, "forbidden"}; }

UiAnswer embedded_file(std::string_view path) {
  std::string name(path.substr(std::min(path.find_first_not_of('/'), path.size())));
  if (name.empty() || name.ends_with('/')) name += "index.html";
  for (const auto piece : split(name, '/')) {
    if (piece == "..") return {400, {}, {}};
  }
  const auto file = find_embedded_file(name);
  if (!file) return {404, {ui_header("Content-Type", kPlainText)}, "404 page not found"};
  return {200,
          {ui_header("Content-Type", file->content_type), ui_header("Cache-Control", "no-store")},
          std::string(file->data)};
}

UiAnswer ads_file() {
  auto answer = embedded_file("/ads.json");
  if (answer.status != 200) return answer;
  if (auto ads = parse_json(answer.body)) answer.body = to_json_text(ads_with_links(std::move(*ads)));
  return answer;
}

}  // namespace

UiAnswer handle_ui_request(std::optional<std::string_view> host, std::string_view target, std::uint16_t port,
                           std::string_view range) {
  if (!is_our_host(host, port)) return forbidden();
  // The media and data routes claim their prefixes here, ahead of the front end's files.
  const auto path = path_of(target);
  if (path == "/ui-state.js") {
    return {200,
            {ui_header("Content-Type", "text/javascript; charset=utf-8"), ui_header("Cache-Control", "no-store")},
            ui_state_script()};
  }
  if (auto answer = media_route(path, range)) return std::move(*answer);
  if (path == "/ads.json") return ads_file();
  return embedded_file(path);
}

}  // namespace mirn
