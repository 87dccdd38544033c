/*
 * Serves the older front ends by translating between their small instance view and full profiles.
 * Creating and installing both go through the pack import code and reply with a legacy_instance,
 * while the version list is read from Modrinth and the log from the instance folder. Handlers work
 * on copies of a profile, so the settings lock is not held during downloads or file reads.
 */
#include <re2/re2.h>

#include "api/request.h"
#include "base/encoding.h"
#include "base/text.h"
#include "config/settings_changes.h"
#include "config/settings_store.h"
#include "core/files.h"
#include "core/paths.h"
#include "launch/game_watchers.h"
#include "mods/modrinth.h"
#include "mods/pack_archive.h"
#include "mods/pack_import.h"
#include "net/download.h"
#include "platform/crypto.h"

// The simpler view of a profile that older front ends used: a name, a game version and a slug.

namespace mirn {
namespace {

// Used by legacy_mod_versions when the page names no game version.
constexpr std::string_view kDefaultGameVersion = "1.21.11";

Json legacy_instance(const Profile& profile) {
  return Json{{"name", profile.name}, {"version", profile.mc_version}, {"slug", profile.id}};
}

// Needs two to four number parts and allows one suffix: "1.21.11" and "1.21-pre1" pass, while "1"
// has too few parts and "24w14a" does not fit. Longer texts than 40 characters are refused before
// the pattern runs.
bool is_game_version(std::string_view version) {
  static const RE2 pattern(R"(^[0-9]+(?:\.[0-9]+){1,3}(?:[-+][A-Za-z0-9._-]+)?$)");
  return version.size() <= 40 && RE2::FullMatch(version, pattern);
}

// Returns a copy because the pointer from find_profile is only good while the lock is held. The
// caller chooses the error text, which goes in as an argument so that braces in it are not read as
// a format.
Result<Profile> profile_copy(std::string_view id, std::string_view missing) {
  const auto settings = lock_settings();
  const auto* profile = find_profile(*settings, id);
  if (!profile) return fail("{}", missing);
  return *profile;
}

Reply create_legacy_profile(const std::string& name, const std::string& version) {
  const auto display = first_chars(trim(name), 32);
  const auto trimmed = trim(version);
  if (display.empty()) return fail("please enter an instance name");
  if (!is_game_version(trimmed)) return fail("invalid Minecraft version");
  const auto profile = TRY(create_imported_profile(display, trimmed, ""));
  // Nothing is copied in, so the profile is whole once saved.
  std::ignore = remove_file_if_present(unfinished_import_marker(profile.id));
  return legacy_instance(profile);
}

// Lists only the game version that was asked for, not all that the mod version supports.
Json legacy_version_row(const MrVersion& version, const MrFile& file, std::string_view game_version) {
  return Json{{"id", version.id},
              {"version_number", version.version_number},
              {"game_versions", Json::array({game_version})},
              {"file_url", file.url},
              {"filename", file.filename}};
}

Reply legacy_mod_versions(const std::string& project, const std::string& requested_version) {
  const auto slug = trim(project);
  if (slug.empty()) return fail("missing Modrinth project");
  const std::string game_version = requested_version.empty() ? std::string(kDefaultGameVersion) : requested_version;
  // Modrinth expects these filters as JSON arrays inside the query, so each is written as JSON
  // first and then encoded. Only Fabric versions are asked for.
  const auto query =
      fmt::format("game_versions={}&loaders={}", url_encode_component(to_json_text(Json::array({game_version}))),
                  url_encode_component(R"(["fabric"])"));
  const auto url = fmt::format("{}/project/{}/version?{}", modrinth_api_base(), percent_encode(slug), query);
  const auto versions = TRY(http_get_mr_versions(url));
  auto rows = Json::array();
  for (const auto& version : versions) {
    // A version without a primary file has nothing to download and is left out, so the reply may
    // hold fewer rows than Modrinth sent.
    if (const auto* file = primary_file(version)) rows.push_back(legacy_version_row(version, *file, game_version));
  }
  return rows;
}

Reply read_instance_latest_log(const std::string& requested) {
  std::string id = requested;
  if (id.empty()) id = lock_settings()->selected_profile;
  const auto profile = TRY(profile_copy(id, "unknown profile"));
  const auto log = instance_dir(profile.id) / "logs" / "latest.log";
  // A profile that has not written a log yet is a normal answer for the page to show, not a
  // failure.
  if (!is_file(log)) return Json(fmt::format("No latest.log found yet for {}", profile.name));
  return Json(without_game_sessions(read_file_tail(log, 50000)));
}

Reply install_legacy_modpack(const std::string& project, const std::string& hint) {
  // The pack version is chosen to match the selected profile's game version, but the import makes
  // a new profile and leaves this one's files alone.
  const auto selected = lock_settings()->selected_profile;
  const auto profile = TRY(profile_copy(selected, "select an instance first"));
  const auto version = TRY(resolve_mod_version(trim(project), "modpack", profile.mc_version));
  const auto* file = primary_file(version);
  if (!file) return fail("this Modrinth pack has no downloadable file");
  if (!file->url.starts_with("https://")) return fail("Modrinth returned an invalid download URL");
  const auto folder = data_dir() / "cache" / "legacy-packs";
  TRY(create_directories(folder));
  auto name = std::string(last_path_part(file->filename));
  if (name.empty() || name == ".") name = fmt::format("{}.mrpack", trim(hint));
  // Six random bytes give twelve hex digits, so installs running at once do not share a file. The
  // pack's own name is used only for the import, never for this path.
  const auto target = TRY(folder.child(fmt::format("pack-{}.mrpack", to_hex(platform::random_bytes(6)))));
  const auto sha1 = file->hashes.contains("sha1") ? file->hashes.at("sha1") : std::string();
  // The import runs only if the download succeeded. The result is kept instead of returned on
  // failure at once, so the temporary file is removed either way before TRY passes an error on.
  auto imported = download_file(file->url, target, sha1).and_then([&] { return import_pack(target, name, 0, ""); });
  std::ignore = remove_file_if_present(target);
  const auto id = TRY(std::move(imported));
  const auto created = TRY(profile_copy(id, "pack import finished without creating an instance"));
  return Json{{"instance", legacy_instance(created)}};
}

}  // namespace

RequestTable legacy_requests() {
  return {
      {"legacyCreateProfile", create_legacy_profile, kSettingsLane},
      {"legacyInstallModpack", install_legacy_modpack},
      {"legacyModVersions", legacy_mod_versions},
      {"legacyReadGameLog", read_instance_latest_log},
  };
}

}  // namespace mirn
