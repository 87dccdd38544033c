#include "config/settings_backup.h"

#include <algorithm>
#include <array>

#include "base/names.h"
#include "base/text.h"
#include "config/config_json.h"
#include "config/settings_store.h"
#include "core/files.h"
#include "core/paths.h"
#include "core/version.h"
#include "platform/clock.h"
#include "platform/environment.h"

namespace mirn {
namespace {

constexpr std::string_view kBackupKind = "mirn-settings-backup";
constexpr std::uint64_t kMostBackupBytes = 8 * 1024 * 1024;
constexpr std::array<std::string_view, 5> kKeptLocally = {"jvmArgs", "javaPath", "backendUrl", "modJarPath",
                                                          "modUpdateUrl"};

Result<Json> current_settings() {
  const auto settings = lock_settings();
  return config_to_value(*settings);
}

Path backup_folder() {
  if (const auto home = platform::environment_variable("USERPROFILE")) {
    auto downloads = Path(*home) / "Downloads";
    if (!home->empty() && is_directory(downloads)) return downloads;
  }
  return data_dir();
}

// Game versions name folders, so a backup must not be able to point one elsewhere.
Result<void> check_game_versions(const Config& config) {
  const auto check = [](const std::string& version) -> Result<void> {
    if (!version.empty() && !FileName::check(version)) return fail("the game version \"{}\" is no plain name", version);
    return {};
  };
  for (const auto& profile : config.profiles) TRY(check(profile.mc_version));
  for (const auto& server : config.servers) TRY(check(server.mc_version));
  return {};
}

}  // namespace

bool is_sensitive_key(std::string_view key) {
  static constexpr std::array<std::string_view, 7> kWords = {"token",  "login",   "secret", "password",
                                                             "cookie", "session", "auth"};
  const auto lower = to_lower_ascii(key);
  return std::ranges::any_of(kWords, [&](std::string_view word) { return contains(lower, word); });
}

void strip_sensitive_keys(Json& settings) {
  if (!settings.is_object()) return;
  Json kept = Json::object();
  for (auto& [key, value] : settings.items()) {
    if (!is_sensitive_key(key)) kept[key] = std::move(value);
  }
  settings = std::move(kept);
}

Result<Path> export_settings_backup() {
  auto settings = TRY(current_settings());
  if (!settings.is_object()) return fail("bad config");
  strip_sensitive_keys(settings);

  const auto now = unix_time_ms();
  const auto name = TRY(FileName::check(fmt::format("Mirn Client settings {}.json", format_utc_time(now, "%Y-%m-%d"))));
  const auto file = backup_folder() / name;
  Json backup = Json::object();
  backup["kind"] = kBackupKind;
  backup["launcher"] = launcher_version();
  backup["exported"] = now;
  backup["config"] = std::move(settings);
  TRY(replace_file(file, settings_json_text(backup, JsonLayout::kPretty))
          .map_error(prefixed("could not write the backup: ")));
  return file;
}

Result<Json> read_settings_backup(const Path& file) {
  const auto info = platform::file_info(file);
  if (!info) return fail("file not found");
  if (info->size > kMostBackupBytes) return fail("this file is too big for a settings backup");
  const auto text = TRY(read_file(file));
  const auto backup = parse_json(text);
  const auto& kind = backup ? member(*backup, "kind") : Json();
  if (!kind.is_string() || as_text(kind) != kBackupKind) {
    return fail("this is not a Mirn settings backup");
  }
  auto settings = member(*backup, "config");
  if (!settings.is_object()) return fail("the backup has no settings");
  strip_sensitive_keys(settings);
  return settings;
}

Result<std::size_t> restore_settings_backup(Json settings, const RestoreCheck& may_replace) {
  // What stays of this PC is read and the result written under one hold, so a change made meanwhile is not undone.
  auto stored = lock_settings();
  auto here = config_to_value(*stored);
  if (!here.is_object()) here = Json::object();
  for (auto& [key, value] : here.items()) {
    if (std::ranges::find(kKeptLocally, key) != kKeptLocally.end() || is_sensitive_key(key)) settings[key] = value;
  }
  settings["legacyElectronTheme"] = false;

  auto config = TRY(config_from_value(settings).map_error(prefixed("the backup could not be read: ")));
  TRY(check_game_versions(config).map_error(prefixed("the backup could not be read: ")));
  repair_settings(config);
  const auto profiles = config.profiles.size();
  TRY(may_replace());
  *stored = std::move(config);
  TRY(save_config(*stored));
  return profiles;
}

}  // namespace mirn
