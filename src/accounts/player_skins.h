#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"
#include "base/path.h"

// Any player's current skin and cape, looked up by name and kept in cache/skins for six hours, and the skin that a
// profile keeps for its own player in its instance's quarlix folder.

namespace mirn {

struct SkinMeta {
  bool slim = false;
  bool has_cape = false;
  std::int64_t at = 0;  ///< Unix milliseconds of the fetch.

  bool operator==(const SkinMeta&) const = default;
};

/// ASCII letters, digits and underscore, 1 to 16 of them.
bool is_player_name(std::string_view name);

Path skin_cache_dir();
/// Compact, keys slim, hasCape, at.
std::string skin_cache_meta_json(const SkinMeta& meta);
/// Names differing only in case share one entry.
Result<Path> skin_cache_file(std::string_view name, std::string_view suffix);

/// The player's skin from the cache when younger than six hours, else from the services; a stale entry stands in
/// when a refetch fails. Lookups of one player take turns, others run beside it.
Result<SkinMeta> fetch_player_skin(std::string_view name);

/// The decoded "textures" property of a session-server profile, or null.
Json decode_textures_property(const Json& profile);

Path saved_skin_meta_path(std::string_view profile_id);
Path saved_skin_image_path(std::string_view profile_id);
/// Fetches the player's skin and keeps it as the profile's saved skin. False, with nothing written, when an action
/// that came after this one (`action_order`) cleared or saved the profile's skin meanwhile: that one stands.
Result<bool> save_player_skin(std::string_view profile_id, std::string_view name);
/// Nothing when the profile saved no skin; an empty name when the file names none.
Result<std::optional<std::string>> saved_skin_player(std::string_view profile_id);
void clear_saved_skin(std::string_view profile_id);
/// Clears the saved skins of these profiles, but not one saved by an action that came after this one.
void clear_saved_skins(const std::vector<std::string>& profile_ids);

}  // namespace mirn
