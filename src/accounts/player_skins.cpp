#include "accounts/player_skins.h"

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "base/encoding.h"
#include "base/record.h"
#include "base/text.h"
#include "config/settings_store.h"
#include "core/action_order.h"
#include "core/deployment.h"
#include "core/files.h"
#include "core/paths.h"
#include "net/download.h"
#include "net/http.h"
#include "platform/clock.h"

namespace mirn {
namespace {

constexpr std::int64_t kFreshForMs = 21'600'000;

struct StoredMeta {
  bool slim = false;
  bool has_cape = false;
  std::int64_t at = 0;

  void describe(Fields& fields) {
    fields.add("slim", slim);
    fields.add("hasCape", has_cape);
    fields.add("at", at);
  }
};

// One lock per lower-cased name: a player whose lookup hangs holds up only the requests for that player.
std::shared_ptr<std::mutex> player_lock(const std::string& key) {
  static std::mutex table_mutex;
  static std::map<std::string, std::weak_ptr<std::mutex>> table;
  const std::scoped_lock lock(table_mutex);
  auto& slot = table[key];
  auto found = slot.lock();
  if (!found) {
    found = std::make_shared<std::mutex>();
    slot = found;
  }
  return found;
}

std::optional<SkinMeta> read_meta(const Path& path) {
  const auto text = read_file(path);
  if (!text) return std::nullopt;
  const auto stored = from_json_text<StoredMeta>(*text);
  if (!stored) return std::nullopt;
  return SkinMeta{stored->slim, stored->has_cape, stored->at};
}

bool is_plain_file(const Path& path) {
  const auto info = platform::file_info(path);
  return info && info->is_file() && !info->is_link;
}

std::string https(std::string_view url) {
  std::string text(url);
  if (const auto at = text.find("http://"); at != std::string::npos) text.replace(at, 7, "https://");
  return text;
}

std::string text_at_pointer(const Json& value, const char* pointer) {
  const Json::json_pointer at(pointer);
  return value.contains(at) ? as_text(value.at(at)) : std::string();
}

Result<std::string> service(std::string_view key, std::string_view path) {
  const auto& base = deployment_text(key);
  if (base.empty()) return fail("deployment.json has no {}", key);
  return base + std::string(path);
}

Result<SkinMeta> fetch_fresh(std::string_view name, const Path& skin, const Path& cape) {
  const auto user = http_get_json(TRY(service("mojangApiUrl", "/users/profiles/minecraft/" + std::string(name))));
  if (!user || !user->is_object() || text_at(*user, "id").empty()) return fail("player not found");
  const auto profile =
      TRY(http_get_json(TRY(service("sessionServerUrl", "/session/minecraft/profile/" + text_at(*user, "id")))));
  const auto textures = decode_textures_property(profile);
  const auto skin_url = text_at_pointer(textures, "/textures/SKIN/url");
  if (skin_url.empty()) return fail("no skin");
  TRY(download_file(https(skin_url), skin, ""));
  SkinMeta meta{.slim = text_at_pointer(textures, "/textures/SKIN/metadata/model") == "slim",
                .has_cape = false,
                .at = unix_time_ms()};
  if (const auto cape_url = text_at_pointer(textures, "/textures/CAPE/url"); !cape_url.empty()) {
    meta.has_cape = download_file(https(cape_url), cape, "").has_value();
  }
  if (!meta.has_cape) (void)remove_file_if_present(cape);
  return meta;
}

Path saved_skin_folder(std::string_view profile_id) { return instance_dir(profile_id) / "quarlix"; }

// Which of the player's actions on the saved skins came last, by `action_order`: a save fetches before it writes, and
// an equip that the player chose after it cleared them meanwhile must not get its saved skin back.
struct SavedSkinTurns {
  std::mutex mutex;
  std::uint64_t cleared = 0;  ///< The last clear of every profile's saved skin.
  std::unordered_map<std::string, std::uint64_t> saved;
};

SavedSkinTurns& saved_skin_turns() {
  static auto& turns = *new SavedSkinTurns;
  return turns;
}

void remove_saved_skin(std::string_view profile_id) {
  (void)remove_file_if_present(saved_skin_meta_path(profile_id));
  (void)remove_file_if_present(saved_skin_image_path(profile_id));
}

}  // namespace

bool is_player_name(std::string_view name) {
  if (name.empty() || name.size() > 16) return false;
  for (const char c : name) {
    if (!is_ascii_alphanumeric(c) && c != '_') return false;
  }
  return true;
}

Path skin_cache_dir() { return data_dir() / "cache" / "skins"; }

std::string skin_cache_meta_json(const SkinMeta& meta) {
  return to_json_text(to_value(StoredMeta{meta.slim, meta.has_cape, meta.at}));
}

Result<Path> skin_cache_file(std::string_view name, std::string_view suffix) {
  return skin_cache_dir().child(to_lower_ascii(name) + std::string(suffix));
}

Result<SkinMeta> fetch_player_skin(std::string_view name) {
  if (!is_player_name(name)) return fail("bad name");
  const auto meta_path = TRY(skin_cache_file(name, ".json"));
  const auto skin = TRY(skin_cache_file(name, ".png"));
  const auto cape = TRY(skin_cache_file(name, ".cape.png"));
  const auto lock = player_lock(to_lower_ascii(name));
  const std::scoped_lock held(*lock);

  std::optional<SkinMeta> stale;
  if (auto cached = read_meta(meta_path); cached && is_plain_file(skin)) {
    if (unix_time_ms() - cached->at < kFreshForMs) return *cached;
    stale = cached;
  }
  auto fresh = fetch_fresh(name, skin, cape);
  if (!fresh) {
    if (stale) return *stale;
    return Failure(std::move(fresh.error()));
  }
  (void)write_file(meta_path, skin_cache_meta_json(*fresh));
  return *fresh;
}

Json decode_textures_property(const Json& profile) {
  if (!profile.is_object() || !member(profile, "properties").is_array()) return nullptr;
  for (const auto& property : as_list(member(profile, "properties"))) {
    if (!property.is_object() || member(property, "name") != "textures" || !member(property, "value").is_string()) {
      continue;
    }
    const auto decoded = decode_base64(as_text(member(property, "value")));
    if (!decoded) continue;
    auto parsed = parse_json(*decoded);
    return parsed ? std::move(*parsed) : Json();
  }
  return nullptr;
}

Path saved_skin_meta_path(std::string_view profile_id) { return saved_skin_folder(profile_id) / "saved-skin.json"; }
Path saved_skin_image_path(std::string_view profile_id) { return saved_skin_folder(profile_id) / "skin.png"; }

Result<bool> save_player_skin(std::string_view profile_id, std::string_view name) {
  const auto order = action_order();
  {
    const auto settings = lock_settings();
    const auto& profiles = settings->profiles;
    if (std::ranges::none_of(profiles, [&](const Profile& profile) { return profile.id == profile_id; })) {
      return fail("unknown profile");
    }
  }
  TRY(fetch_player_skin(name));
  auto& turns = saved_skin_turns();
  const std::scoped_lock lock(turns.mutex);
  // Saved, and then cleared by the equip, or changed by the save or clear, that came after it.
  auto& saved = turns.saved[std::string(profile_id)];
  if (order < turns.cleared || order < saved) return false;
  saved = order;
  TRY(create_directories(saved_skin_folder(profile_id)));
  TRY(copy_file_atomic(TRY(skin_cache_file(name, ".png")), saved_skin_image_path(profile_id)));
  TRY(write_file(saved_skin_meta_path(profile_id), to_json_text(Json{{"player", std::string(name)}})));
  return true;
}

Result<std::optional<std::string>> saved_skin_player(std::string_view profile_id) {
  const auto text = read_file(saved_skin_meta_path(profile_id));
  if (failed_with(text, Cause::kNotFound)) return std::optional<std::string>();
  const auto document = TRY(parse_json(TRY(text)));
  const auto& player = member(document, "player");
  return std::optional<std::string>(document.is_object() && player.is_string() ? as_text(player) : std::string());
}

void clear_saved_skin(std::string_view profile_id) {
  auto& turns = saved_skin_turns();
  const std::scoped_lock lock(turns.mutex);
  turns.saved[std::string(profile_id)] = action_order();
  remove_saved_skin(profile_id);
}

void clear_saved_skins(const std::vector<std::string>& profile_ids) {
  const auto order = action_order();
  auto& turns = saved_skin_turns();
  const std::scoped_lock lock(turns.mutex);
  turns.cleared = std::max(turns.cleared, order);
  for (const auto& profile_id : profile_ids) {
    // A save that the player chose after this clear stands.
    if (const auto found = turns.saved.find(profile_id); found != turns.saved.end() && found->second > order) continue;
    remove_saved_skin(profile_id);
  }
}

}  // namespace mirn
