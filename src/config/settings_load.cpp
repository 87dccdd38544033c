/*
 * Builds the in-memory `Config` from config.json and brings it up to what the rest of the program
 * expects. `load_config` takes the file's record or the defaults, drops profiles whose import was
 * cut off, and passes the rest to `repair_settings`, which also works on a record from another
 * source. Nothing here writes config.json, so repairs and migrations stay in memory until a later
 * save.
 */
#include <algorithm>

#include "base/text.h"
#include "config/builtin.h"
#include "config/client_mod.h"
#include "config/config_json.h"
#include "config/overlay_settings.h"
#include "config/settings_changes.h"
#include "config/settings_store.h"
#include "config/unreadable_settings.h"
#include "core/files.h"
#include "core/log.h"
#include "platform/environment.h"

namespace mirn {
namespace {

// Equals the number that the last step of `run_migrations` leaves behind. When a step is added
// after it, the step from 3 must write a plain 4, or records would jump past the new one.
constexpr std::int64_t kLatestMigration = 4;

/// The file's record, or the defaults. Only a missing file is silent.
Config read_settings_file(const Path& file) {
  const auto text = read_file(file);
  if (failed_with(text, Cause::kNotFound)) return default_config();
  // Folds three failures into one `config`: a read error, bytes that are not UTF-8, and text that
  // the parser refuses. All of them go on to the log line and the copy below.
  auto config = text ? (is_valid_utf8(*text) ? parse_config_json(*text) : fail("not UTF-8 text"))
                     : Result<Config>(Failure(text.error()));
  if (config) return std::move(*config);
  log_line("config.json: {} - using defaults", config.error());
  // The defaults returned next may be saved over this file, so its content has to be put aside
  // first.
  keep_unreadable_settings(file);
  return default_config();
}

bool contains_slug(const std::vector<std::string>& slugs, std::string_view slug) {
  return std::ranges::find(slugs, slug) != slugs.end();
}

// Changes only the built-in profile, and not even that one when it is marked as imported. A slug
// already listed is skipped, so a repeated run adds nothing.
void add_builtin_profile_mods(std::vector<Profile>& profiles, const std::vector<std::string_view>& slugs) {
  for (auto& profile : profiles) {
    if (profile.id != kBuiltinProfileId || profile.imported) continue;
    for (const auto slug : slugs) {
      if (!contains_slug(profile.optional, slug)) profile.optional.emplace_back(slug);
    }
  }
}

// Unlike the step helper above, this reaches other profiles too, as long as the client mod
// supports their loader and version. A slug in `extra_mods` counts as present, so no mod ends up
// in both lists.
void add_default_mods_where_supported(std::vector<Profile>& profiles) {
  const auto slugs = default_optional_mods();
  for (auto& profile : profiles) {
    if (profile.imported || profile.vanilla || !client_mod_supported(profile.loader, profile.mc_version)) continue;
    for (const auto& slug : slugs) {
      if (!contains_slug(profile.optional, slug) && !contains_slug(profile.extra_mods, slug)) {
        profile.optional.push_back(slug);
      }
    }
  }
}

// Each step brings the recommended mods of one release to the profiles that predate it.
void run_migrations(Config& config) {
  // Separate ifs in rising order let an old record fall through every step it lacks: 2 runs the
  // last two steps and ends at 4, while 4 runs none. Once the new number is saved, a mod that the
  // user takes out is not added again.
  if (config.optimizer_rev <= 0) {
    add_builtin_profile_mods(config.profiles, {"entityculling", "immediatelyfast", "dynamic-fps"});
    config.optimizer_rev = 1;
  }
  if (config.optimizer_rev == 1) {
    add_builtin_profile_mods(config.profiles, {"modernfix-mvus"});
    config.optimizer_rev = 2;
  }
  if (config.optimizer_rev == 2) {
    add_builtin_profile_mods(config.profiles, {"c2me-fabric", "scalablelux", "fastquit"});
    config.optimizer_rev = 3;
  }
  if (config.optimizer_rev == 3) {
    add_default_mods_where_supported(config.profiles);
    config.optimizer_rev = kLatestMigration;
  }
}

// `allowed` may leave out the fallback itself: a stored "release" is not in {"beta"} and is simply
// replaced by "release".
void keep_if_one_of(std::string& value, std::initializer_list<std::string_view> allowed, std::string_view fallback) {
  if (std::ranges::find(allowed, value) == allowed.end()) value = fallback;
}

void repair_values(Config& config) {
  keep_if_one_of(config.launch_mode, {"direct", "official"}, "direct");
  keep_if_one_of(config.legacy_electron_palette, {"green"}, "purple");
  keep_if_one_of(config.brand, {"tesmoor"}, "quarlix");
  sanitize_overlay_config(config.overlay);
  keep_if_one_of(config.update_channel, {"beta"}, "release");
  keep_if_one_of(config.window_frame, {"system"}, "custom");
  // Too small a value goes to the default, not to the limit: 512 becomes 4096, while 1024 stays.
  if (config.memory_mb < 1024) config.memory_mb = 4096;
}

// A developer of the client mod runs the launcher beside a fresh build of it.
std::string find_developer_client_jar() {
  using platform::environment_variable;
  auto home = environment_variable("USERPROFILE");
  if (!home) home = environment_variable("HOME");
  const auto folder = Path(home.value_or("")) / "Desktop" / "quarlix related stuff" / "Quarlix-client-1.21.11 fabric" /
                      "Quarlix-clientmod-1.21.11" / "build" / "libs";
  const auto entries = platform::list_directory(folder);
  if (!entries) return {};

  // Points into `entries`, so the path is copied out as text before that list goes away.
  const platform::DirectoryEntry* newest = nullptr;
  std::int64_t newest_time = 0;
  for (const auto& entry : *entries) {
    const std::string_view name = entry.name;
    // These jars are by-products of a mod build, not the mod to launch.
    if (!name.ends_with(".jar") || contains(name, "-sources") || contains(name, "-dev") || contains(name, "-javadoc")) {
      continue;
    }
    // Strictly greater, so of two files with the same time the first one listed wins.
    if (entry.modified_ns > newest_time) {
      newest = &entry;
      newest_time = entry.modified_ns;
    }
  }
  return newest ? newest->path.text() : std::string();
}

// A crash between saving an imported profile and its last file leaves its marker; the files stay for the user.
void leave_out_unfinished_imports(Config& config) {
  const auto removed = std::erase_if(config.profiles, [](const Profile& profile) {
    if (!path_exists(unfinished_import_marker(profile.id))) return false;
    log_line("profile {}: its import did not finish - left out", profile.id);
    return true;
  });
  // The built-in profile may itself be absent at this point; `repair_settings`, which runs next,
  // inserts it.
  if (removed > 0 && !find_profile(config, config.selected_profile)) config.selected_profile = kBuiltinProfileId;
}

}  // namespace

void repair_settings(Config& config) {
  // Must come before the migrations, which find this profile by its id and would otherwise pass
  // over a freshly inserted one.
  if (!find_profile(config, kBuiltinProfileId)) config.profiles.insert(config.profiles.begin(), default_profile());
  if (config.selected_profile.empty()) config.selected_profile = kBuiltinProfileId;
  run_migrations(config);
  repair_values(config);
  // Only an empty path is filled, so a jar that the user chose stays.
  if (config.mod_jar_path.empty()) config.mod_jar_path = find_developer_client_jar();
  for (auto& profile : config.profiles) {
    // Only the exact old name is replaced; a name that the user gave stays.
    if (profile.id == kBuiltinProfileId && profile.name == "Quarlix") profile.name = "Mirn Client";
  }
}

Config load_config() {
  auto config = read_settings_file(config_path());
  leave_out_unfinished_imports(config);
  repair_settings(config);
  return config;
}

}  // namespace mirn
