/*
 * Fetches the backend's launcher configuration every three hours, keeps the latest good one in a
 * locked cell, and serves news and client release data. A download is parsed in full before it
 * replaces the cell's content, so a failed or malformed answer leaves the previous configuration
 * in place. News fall back step by step from the backend to a stored copy and then to built-in
 * items. The loop also runs the caller's update check, first shortly after start and then after
 * each pause.
 */
#include "community/remote_config.h"

#include <re2/re2.h>

#include <mutex>

#include "base/encoding.h"
#include "base/text.h"
#include "community/backend.h"
#include "config/config_json.h"
#include "config/settings_store.h"
#include "core/cancel.h"
#include "core/deployment.h"
#include "core/ui_events.h"
#include "core/version.h"
#include "net/http.h"
#include "net/offline_cache.h"
#include "platform/clock.h"

namespace mirn {
namespace {

constexpr std::size_t kMaxNews = 60;
constexpr std::size_t kMaxPartners = 24;

// The release history that the page shows when no news reach it.
constexpr std::string_view kChangelog = R"json([
  {"version": "0.3.0", "date": "2026-12-01", "title": "Modpacks",
   "items": [{"type": "new", "text": "Share a profile as one file, and import the packs of other launchers."},
             {"type": "new", "text": "Mods update themselves before every start."}]},
  {"version": "0.2.0", "date": "2026-10-14", "title": "",
   "items": [{"type": "new", "text": "Sign in with several Microsoft accounts and switch between them."}]},
  {"version": "0.1.0", "date": "2026-08-30", "title": "First release",
   "items": [{"type": "new", "text": "Install and start Minecraft with Fabric, Quilt, Forge and NeoForge."}]}
])json";

struct ConfigCell {
  std::mutex lock;
  std::optional<RemoteConfig> config;
};

ConfigCell& config_cell() {
  static ConfigCell cell;
  return cell;
}

// Accepts a name or IPv4 address of up to 253 characters with an optional port, such as
// "localhost:25565". A scheme, a path or a space makes it fail.
bool is_partner_host(const std::string& host) {
  static const RE2 pattern(R"(^[A-Za-z0-9.-]{1,253}(:[0-9]{1,5})?$)");
  return RE2::FullMatch(host, pattern);
}

std::vector<Partner> usable_partners(std::vector<Partner> partners) {
  std::vector<Partner> kept;
  for (auto& partner : partners) {
    // The limit counts kept entries, not those looked at: of 30 partners with 3 unusable ones
    // among the first, the first 24 usable ones remain, in their order.
    if (kept.size() == kMaxPartners) break;
    if (partner.id.empty() || partner.name.empty() || !is_partner_host(partner.host)) continue;
    // An unknown backend name is blanked, but the partner stays in the list.
    if (partner.backend != "quarlix" && partner.backend != "tesmoor") partner.backend.clear();
    kept.push_back(std::move(partner));
  }
  return kept;
}

Json builtin_news() {
  std::string launcher_text = "See what's new in this version.";
  if (const auto changelog = parse_json(kChangelog)) {
    // Takes the first item of the first changelog entry, so new releases belong at the top of the
    // list. If the lookup finds no string, the general sentence above stays.
    const auto& text = member(element(member(element(*changelog, 0), "items"), 0), "text");
    if (text.is_string()) launcher_text = text.get<std::string>();
  }
  const auto item = [](std::string_view tag, std::string title, std::string text, std::string_view date) {
    return Json{{"tag", tag}, {"title", std::move(title)}, {"text", std::move(text)}, {"date", date}, {"url", ""}};
  };
  return Json::array({item("Launcher", fmt::format("Mirn Client {}", launcher_version()), launcher_text, "Today"),
                      item("Client", "1.8 Sword Block", "Hold right click with a sword - like in 1.8.", "This week")});
}

bool is_sha256(std::string_view text) {
  return text.size() == 64 && std::ranges::all_of(text, [](char c) { return is_hex_digit(c); });
}

}  // namespace

Result<RemoteConfig> read_remote_config(std::string_view text) {
  // Repeated keys are kept by the parser so that the loop below can see and refuse them.
  const auto value = TRY(parse_json(text, DuplicateKeys::kKeep));
  if (!value.is_object()) return fail("the remote configuration is no object");
  RemoteConfig config;
  std::vector<std::string> seen;
  for (const auto& [key, item] : value.items()) {
    // Applies to unknown keys too, which are otherwise ignored. A wrong type in a known key
    // likewise rejects the whole configuration, not just that key.
    if (std::ranges::find(seen, key) != seen.end()) return fail("the remote configuration repeats \"{}\"", key);
    seen.push_back(key);
    if (key == "news") {
      if (!item.is_array()) return fail("news is no array");
      config.news.assign(item.begin(), item.end());
      if (config.news.size() > kMaxNews) config.news.resize(kMaxNews);
    } else if (key == "notice") {
      if (!item.is_string()) return fail("notice is no string");
      config.notice = item.get<std::string>();
    } else if (key == "partners") {
      config.partners = usable_partners(TRY(partners_from_value(item)));
    }
  }
  return config;
}

std::string backend_base_url() {
  std::string setting;
  {
    const auto settings = lock_settings();
    setting = std::string(trim(settings->backend_url));
  }
  std::string_view base = setting.size() >= 8 && setting.starts_with("https://") ? std::string_view(setting)
                                                                                 : deployment_text("backendUrl");
  while (base.ends_with('/')) base.remove_suffix(1);
  // The view may point into the local `setting`, so the result has to be a copy.
  return std::string(base);
}

void fetch_remote_config() {
  const auto base = backend_base_url();
  if (base.empty() || !check_cancelled()) return;
  const auto answer = api_agent().send({.url = fmt::format("{}/launcher/config", base)});
  // Cancellation is tested again after the request, so an answer that arrives too late is not
  // stored.
  if (!answer || answer->status != 200 || !is_valid_utf8(answer->body) || !check_cancelled()) return;
  auto config = read_remote_config(answer->body);
  if (!config) return;
  // Copied before the configuration is moved into the cell; `config->notice` cannot be relied on
  // afterwards.
  const auto notice = config->notice;
  std::optional<RemoteConfig> previous;
  {
    auto& cell = config_cell();
    const std::lock_guard guard(cell.lock);
    previous = std::exchange(cell.config, std::move(*config));
  }
  // Told once per change, after the lock is released. For fetches giving A, A, empty, A, the page
  // hears of the first and the last.
  if (!notice.empty() && (!previous || previous->notice != notice)) emit_page_event("notice", notice);
}

std::optional<RemoteConfig> remote_config() {
  auto& cell = config_cell();
  const std::lock_guard guard(cell.lock);
  return cell.config;
}

void remote_config_loop(const std::function<void()>& check_update, std::atomic<bool>& startup_check) {
  sleep_for(std::chrono::milliseconds(1500));
  // True during the first check alone, which lets the callback tell it from the later ones. The
  // loop never returns, so it needs a thread of its own.
  startup_check = true;
  check_update();
  startup_check = false;
  for (;;) {
    fetch_remote_config();
    sleep_for(std::chrono::hours(3));
    check_update();
  }
}

Json news_items() {
  std::string news_url;
  {
    const auto settings = lock_settings();
    news_url = settings->news_url;
  }
  const auto key = net_cache_key("", "news");
  // A news address in the settings replaces the backend's news entirely: if it yields nothing, the
  // built-in items follow, not the stored copy.
  if (!news_url.empty()) {
    if (auto list = http_get_json_list(news_url); list && !list->empty()) return Json(std::move(*list));
    return builtin_news();
  }
  if (const auto config = remote_config(); config && !config->news.empty()) {
    Json news(config->news);
    // Kept for a later call that finds no news in the configuration, for instance before the first
    // fetch or while offline.
    net_cache_store(key, news);
    return news;
  }
  if (auto stored = net_cache_load(key)) return std::move(stored->data);
  return builtin_news();
}

Result<ClientRelease> client_release(std::string_view game_version) {
  const auto path = fmt::format("/client/latest?mc={}", url_encode_component(game_version));
  const auto answer = TRY(deployment_get_cached(path));
  auto release = TRY(from_value<ClientRelease>(answer));
  if (release.version.empty() || release.url.empty()) return fail("no client release on the backend yet");
  // A link such as "/files/a.jar" is completed with the community address first, so the https test
  // below covers it as well.
  if (release.url.starts_with('/')) release.url = builtin_community_url() + release.url;
  if (!release.url.starts_with("https://") || !is_sha256(release.sha256)) {
    return fail("the client release on the backend has no https link or no SHA-256 - not installed");
  }
  return release;
}

}  // namespace mirn
