#include "config/settings_changes.h"

#include <algorithm>
#include <cmath>

#include "base/text.h"
#include "config/builtin.h"
#include "config/client_mod.h"
#include "config/extra.h"
#include "config/settings_store.h"
#include "core/files.h"
#include "core/paths.h"

namespace mirn {
namespace {

template <class Change>
Result<void> change_settings(Change change) {
  auto settings = lock_settings();
  change(*settings);
  return save_config(*settings);
}

/// Runs `change` on the config and the profile, saves in any case, and gives what `change` returned.
template <class Change>
auto change_profile(std::string_view profile_id, Change change)
    -> Result<std::invoke_result_t<Change, Config&, Profile&>> {
  using Value = std::invoke_result_t<Change, Config&, Profile&>;
  auto settings = lock_settings();
  auto* profile = find_profile(*settings, profile_id);
  if constexpr (std::is_void_v<Value>) {
    if (profile) change(*settings, *profile);
    TRY(save_config(*settings));
    if (!profile) return fail("unknown profile");
    return {};
  } else {
    std::optional<Value> value;
    if (profile) value = change(*settings, *profile);
    TRY(save_config(*settings));
    if (!value) return fail("unknown profile");
    return std::move(*value);
  }
}

void fix_empty_name(Profile& profile) {
  if (profile.name.empty()) profile.name = "Profile";
}

void move_to_end(std::vector<std::string>& list, std::string_view item) {
  std::erase(list, item);
  list.emplace_back(item);
}

// The id is the lower-cased name made safe for a folder, then the first free of "{}-2", "{}-3", ...
std::string free_profile_id(const Config& config, std::string_view name) {
  const auto base = to_lower_ascii(sanitize_id(name));
  auto id = base;
  for (int counter = 2; find_profile(config, id); ++counter) id = fmt::format("{}-{}", base, counter);
  return id;
}

// Letters, digits, '.', '_', '-' and blanks; the version names folders, so "." and ".." are refused too.
bool is_game_version(std::string_view version) {
  if (version.empty() || version.size() > 40 || version == "." || version == "..") return false;
  return std::ranges::all_of(
      version, [](char c) { return is_ascii_alphanumeric(c) || c == '.' || c == '_' || c == '-' || c == ' '; });
}

}  // namespace

std::string normalize_profile_name(std::string_view name) { return std::string(first_chars(trim(name), 32)); }

Result<void> set_profile_vanilla(std::string_view profile_id, bool vanilla) {
  return change_profile(profile_id, [&](Config&, Profile& profile) {
    profile.vanilla = vanilla;
    fix_empty_name(profile);
  });
}

Result<void> set_profile_pinned(std::string_view profile_id, bool pinned) {
  return change_profile(profile_id, [&](Config&, Profile& profile) {
    profile.pinned = pinned;
    fix_empty_name(profile);
  });
}

Result<void> rename_profile(std::string_view profile_id, std::string_view name) {
  return change_profile(profile_id, [&](Config&, Profile& profile) {
    profile.name = name;
    fix_empty_name(profile);
  });
}

Result<Profile> add_profile_optional_mod(std::string_view profile_id, std::string_view mod_id) {
  return change_profile(profile_id, [&](Config&, Profile& profile) {
    move_to_end(profile.optional, mod_id);
    return profile;
  });
}

Result<Profile> add_profile_extra_mod(std::string_view profile_id, std::string_view mod_id) {
  return change_profile(profile_id, [&](Config&, Profile& profile) {
    move_to_end(profile.extra_mods, mod_id);
    return profile;
  });
}

Result<void> select_profile(std::string_view profile_id) {
  return change_profile(profile_id, [](Config& config, Profile& profile) { config.selected_profile = profile.id; });
}

Result<void> select_profile_if_present(std::string_view profile_id) {
  return change_settings([&](Config& config) {
    if (find_profile(config, profile_id)) config.selected_profile = profile_id;
  });
}

Result<void> set_launch_mode_direct() {
  return change_settings([](Config& config) { config.launch_mode = "direct"; });
}

Result<void> save_theme(Json theme) {
  return change_settings([&](Config& config) { config.theme = std::move(theme); });
}

Result<void> set_legacy_palette(std::string_view palette) {
  return change_settings([&](Config& config) {
    if (palette == "purple" || palette == "green") config.legacy_electron_palette = palette;
  });
}

Result<void> set_ui_zoom(double factor) {
  return set_extra_setting("uiZoom", std::isfinite(factor) ? Json(factor) : Json());
}

Result<void> set_extra_setting(std::string_view key, Json value) {
  return change_settings([&](Config& config) { set_extra_setting_value(config, key, std::move(value)); });
}

Result<void> set_extra_settings(const Json& values) {
  return change_settings([&](Config& config) {
    for (const auto& [key, value] : values.items()) set_extra_setting_value(config, key, value);
  });
}

Result<void> clear_update_skip() {
  return change_settings([](Config& config) { remove_extra_setting(config, "updateSkip"); });
}

Result<void> save_overlay_config(const OverlayConfig& overlay) {
  return change_settings([&](Config& config) { config.overlay = overlay; });
}

Result<void> set_mod_jar_path(std::string_view path) {
  return change_settings([&](Config& config) { config.mod_jar_path = path; });
}

Result<void> replace_config(Config config) {
  return change_settings([&](Config& stored) { stored = std::move(config); });
}

Result<void> create_profile(std::string_view name, bool vanilla) {
  const auto fitted = normalize_profile_name(name);
  if (fitted.empty()) return fail("please enter a name");
  return change_settings([&](Config& config) {
    auto profile = default_profile();
    profile.id = free_profile_id(config, fitted);
    profile.name = fitted;
    profile.locked = false;
    profile.vanilla = vanilla;
    config.profiles.push_back(std::move(profile));
  });
}

Result<void> create_pack(std::string_view name, std::string_view mc_version, std::string_view loader, bool vanilla) {
  const auto fitted = normalize_profile_name(name);
  if (fitted.empty()) return fail("please enter a name");
  const auto version = trim(mc_version);
  if (!is_game_version(version)) return fail("invalid Minecraft version");
  const auto canonical = normalize_loader(loader);
  const bool supported = client_mod_supported(canonical, version);
  return change_settings([&](Config& config) {
    auto profile = default_profile();
    profile.id = free_profile_id(config, fitted);
    profile.name = fitted;
    profile.locked = false;
    profile.mc_version = version;
    profile.loader = canonical;
    profile.vanilla = vanilla || !supported;
    if (!supported) profile.optional.clear();
    config.selected_profile = profile.id;
    config.profiles.push_back(std::move(profile));
  });
}

Result<void> delete_profile(std::string_view profile_id) {
  auto settings = lock_settings();
  const auto found = std::ranges::find(settings->profiles, profile_id, &Profile::id);
  std::optional<Failure> refused;
  if (found == settings->profiles.end()) {
    refused = fail("unknown profile");
  } else if (found->locked) {
    refused = fail("the Quarlix profile can't be deleted");
  } else {
    settings->profiles.erase(found);
    if (settings->selected_profile == profile_id) settings->selected_profile = kBuiltinProfileId;
  }
  TRY(save_config(*settings));
  if (refused) return *refused;
  return {};
}

Result<void> set_profile_memory(std::string_view profile_id, std::int64_t memory_mb) {
  return change_profile(profile_id, [&](Config&, Profile& profile) {
    profile.memory_mb = memory_mb;
    fix_empty_name(profile);
  });
}

Result<void> set_profile_optional_mod(std::string_view profile_id, std::string_view mod_id, bool on) {
  return change_profile(profile_id, [&](Config&, Profile& profile) {
    std::erase(profile.optional, mod_id);
    if (on) profile.optional.emplace_back(mod_id);
    fix_empty_name(profile);
  });
}

Result<std::int64_t> raise_profile_memory(std::string_view profile_id, std::int64_t wanted_mb) {
  auto settings = lock_settings();
  auto* profile = find_profile(*settings, profile_id);
  if (!profile) return fail("unknown profile");
  const auto current = profile->memory_mb > 0 ? profile->memory_mb : settings->memory_mb;
  // Saturating, so that a huge size cannot wrap round.
  const auto step = current > INT64_MAX - 1024 ? INT64_MAX : current + 1024;
  profile->memory_mb = std::min(wanted_mb, step);
  const auto size = profile->memory_mb;
  TRY(save_config(*settings));
  return size;
}

Path unfinished_import_marker(std::string_view profile_id) {
  return instance_dir(profile_id) / ".mirn-import-unfinished";
}

void discard_profile(std::string_view profile_id) {
  {
    auto settings = lock_settings();
    std::erase_if(settings->profiles, [&](const Profile& profile) { return profile.id == profile_id; });
    if (settings->selected_profile == profile_id) settings->selected_profile = kBuiltinProfileId;
    std::ignore = save_config(*settings);
  }
  std::ignore = remove_tree(instance_dir(profile_id));
}

}  // namespace mirn
