#include "app/open_request_watcher.h"

#include <algorithm>
#include <array>
#include <limits>

#include "base/text.h"
#include "config/settings_store.h"
#include "core/files.h"
#include "core/main_window_state.h"
#include "core/paths.h"
#include "core/ui_events.h"
#include "platform/clock.h"

namespace mirn {
namespace {

constexpr std::array<std::string_view, 9> kPages = {"shop",     "home",     "chat",     "stats",    "login",
                                                    "wardrobe", "partners", "accounts", "community"};
constexpr std::int64_t kMaxAgeMs = 120'000;

bool too_old(const Json& created, std::int64_t now_ms) {
  if (!created.is_number_integer()) return false;
  if (created.is_number_unsigned() &&
      created.get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
    return false;
  }
  const auto at = created.get<std::int64_t>();
  return at > 0 && now_ms - at > kMaxAgeMs;
}

std::string account_of(const Json& request) {
  if (request.contains("accountId")) {
    const auto& id = request["accountId"];
    return id.is_string() ? as_text(id) : std::string();
  }
  return as_text(member(request, "uuid"));
}

std::string action_of(const Json& request) {
  const auto& action = as_text(member(request, "action"));
  return action == "add" || action == "switch" || action == "logout" ? action : std::string();
}

std::string profile_of(std::string_view game) {
  if (game.empty()) return {};
  const auto settings = lock_settings();
  return profile_for_game_folder(game, settings->profiles);
}

}  // namespace

std::optional<OpenRequest> read_open_request(std::string_view text, std::int64_t now_ms) {
  // The parser would skip a byte-order mark, which the mod never writes.
  if (text.starts_with("\xEF\xBB\xBF")) return std::nullopt;
  const auto value = parse_json(text);
  if (!value || !value->is_object()) return std::nullopt;
  const auto& page = member(*value, "page");
  if (!page.is_string() || std::ranges::find(kPages, as_text(page)) == kPages.end()) return std::nullopt;
  if (too_old(member(*value, "created"), now_ms)) return std::nullopt;
  return OpenRequest{as_text(page), account_of(*value), action_of(*value), as_text(member(*value, "game"))};
}

std::string normalize_path_separators(std::string_view path) {
  auto text = replace_all(to_valid_utf8(path), "/", "\\");
  while (text.ends_with('\\')) text.pop_back();
  return text;
}

std::string profile_for_game_folder(std::string_view game, std::span<const Profile> profiles) {
  if (game.empty()) return {};
  const auto wanted = normalize_path_separators(game);
  for (const auto& profile : profiles) {
    if (normalize_path_separators(instance_dir(profile.id).text()) == wanted) return profile.id;
  }
  return {};
}

Json open_event(const OpenRequest& request, std::string_view profile) {
  Json event = Json::object();
  event["page"] = request.page;
  event["accountId"] = request.account_id;
  event["action"] = request.action;
  event["profile"] = profile;
  return event;
}

void poll_open_request() {
  const auto file = data_dir() / "open-request.json";
  const auto text = read_file(file);
  if (!text || !is_valid_utf8(*text)) return;
  // A file that stays would be acted on again every second.
  if (!platform::remove_file(file)) return;
  const auto request = read_open_request(*text, unix_time_ms());
  if (!request) return;
  const auto profile = profile_of(request->game);
  if (const auto window = main_window_handle(); window != 0 && request->action != "switch") {
    platform::raise_window(window);
  }
  emit_page_event("open", open_event(*request, profile));
}

void open_request_watcher() {
  sleep_for(3s);
  for (;;) {
    poll_open_request();
    sleep_for(1s);
  }
}

}  // namespace mirn
