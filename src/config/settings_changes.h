#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "config/config.h"
#include "core/files.h"

// Small changes of the settings. Each takes the settings lock, changes one thing, saves while it still holds the
// lock and releases it; the caller must not hold it. Each saves even when nothing changed, and a failed save is the
// error, ahead of "unknown profile"; the change then stays in memory and the next good save writes it.
// A profile is the first with exactly the given id. A profile whose name ends up empty is named "Profile".

namespace mirn {

/// Without white space at the ends, and at most 32 characters.
std::string normalize_profile_name(std::string_view name);

Result<void> set_profile_vanilla(std::string_view profile_id, bool vanilla);
Result<void> set_profile_pinned(std::string_view profile_id, bool pinned);
Result<void> rename_profile(std::string_view profile_id, std::string_view name);
/// Moves the mod to the end of the profile's `optional`, removing earlier copies; gives the changed profile.
Result<Profile> add_profile_optional_mod(std::string_view profile_id, std::string_view mod_id);
/// The same for `extraMods`.
Result<Profile> add_profile_extra_mod(std::string_view profile_id, std::string_view mod_id);
Result<void> select_profile(std::string_view profile_id);
/// An unknown id changes nothing and is no error.
Result<void> select_profile_if_present(std::string_view profile_id);
Result<void> set_launch_mode_direct();
/// Null is stored too, so `theme` is then present.
Result<void> save_theme(Json theme);
/// Only "purple" and "green" are taken; anything else changes nothing and is no error.
Result<void> set_legacy_palette(std::string_view palette);
/// Stores null for a factor that is not finite.
Result<void> set_ui_zoom(double factor);
/// The caller has checked the key and the value.
Result<void> set_extra_setting(std::string_view key, Json value);
/// Each member of the object as `set_extra_setting` sets it, in one save.
Result<void> set_extra_settings(const Json& values);
Result<void> clear_update_skip();
Result<void> save_overlay_config(const OverlayConfig& overlay);
Result<void> set_mod_jar_path(std::string_view path);
Result<void> replace_config(Config config);

/// A new profile from the built-in one, appended; the selection stays. Fails for a name that is empty after
/// `normalize_profile_name`.
Result<void> create_profile(std::string_view name, bool vanilla);
/// A new profile of the given game version and loader, appended and selected. Without the client mod for them it
/// plays vanilla and has no optional mods. Fails for an empty name or a version that is no plain name.
Result<void> create_pack(std::string_view name, std::string_view mc_version, std::string_view loader, bool vanilla);
/// Removes the profile's record; its instance folder stays. The built-in profile is refused. An id that was
/// selected gives way to the built-in profile. The caller has made sure that its game is idle.
Result<void> delete_profile(std::string_view profile_id);
/// Stored as given, without a range test.
Result<void> set_profile_memory(std::string_view profile_id, std::int64_t memory_mb);
/// Switched on, the mod moves to the end of `optional`; switched off, every copy goes.
Result<void> set_profile_optional_mod(std::string_view profile_id, std::string_view mod_id, bool on);

/// Raises the profile's heap by at most 1024 MiB toward `wanted_mb`, or lowers it to that, from the profile's own size
/// or else the setting. Gives the new size; fails without saving when the profile has gone.
Result<std::int64_t> raise_profile_memory(std::string_view profile_id, std::int64_t wanted_mb);

/// Removes every profile with the id and deletes its instance folder, ignoring errors; an id that was selected gives
/// way to the built-in profile. Only for a profile that a failed import has just created.
void discard_profile(std::string_view profile_id);

/// Lies in the instance folder of an imported profile from before its profile is saved until its files are all
/// there, so that a start after a crash in between leaves the half-made profile out.
Path unfinished_import_marker(std::string_view profile_id);

/// Discards the profile when the import failed, else marks it finished; gives the import's result unchanged.
template <class T>
Result<T> discard_failed_profile(std::string_view profile_id, Result<T> result) {
  if (!result) {
    discard_profile(profile_id);
  } else {
    std::ignore = remove_file_if_present(unfinished_import_marker(profile_id));
  }
  return result;
}

}  // namespace mirn
