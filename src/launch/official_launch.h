#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/json.h"
#include "base/path.h"
#include "config/config.h"

// Starting a profile through the official Minecraft Launcher: an entry of ours in its profile file, then the
// launcher itself. The game is neither started nor watched here.

namespace mirn {

/// UTC in whole seconds, as "2026-12-29T01:02:03Z"; before 1970 the first second of 1970.
std::string iso_time_text(std::int64_t unix_ms);

/// "quarlix-" and the sanitised profile id.
std::string official_entry_key(std::string_view profile_id);

/// "-Xmx{}M", our collector unless `jvm_args` chooses one, and `jvm_args`, trimmed.
std::string official_java_args(std::int64_t memory_mb, std::string_view jvm_args);

/// What the entry gets on every start. An empty `icon` leaves the entry's own.
struct OfficialEntry {
  std::string name;
  std::string version_id;
  std::string game_dir;
  std::string now;
  std::string java_args;
  std::string icon;
};

/// The document with the profile's entry written: every other key keeps its value and place, and a new entry gets
/// `created` first. A root that is no object, or "profiles" that is none, starts empty.
Json with_official_entry(Json document, std::string_view key, const OfficialEntry& entry);

/// Writes the entry into `launcher_profiles.json` of `game_folder`, keeping a backup of the bytes it read. A file
/// that is not JSON is left alone. Fails with "launcher profile: ...".
Result<void> write_official_profile(const Path& game_folder, std::string_view key, const OfficialEntry& entry);

/// The PNG that the entry shows, set once at start-up: the front end's files lie above this layer.
void set_official_profile_icon(std::string_view png);

/// Readies the profile for the official launcher and opens it. Runs on the launch's worker thread.
Result<void> launch_official(const Profile& profile);

}  // namespace mirn
