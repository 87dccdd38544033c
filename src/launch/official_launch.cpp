/*
 * Starts a profile by way of the official launcher: `launch_official` uploads a waiting skin,
 * settles the version id, writes an entry into `launcher_profiles.json` and then opens the
 * launcher, where the player still has to press Play. The order matters, because the entry names
 * the version that was just settled and must be on disk before the launcher opens. A failed skin
 * upload is only shown, while a failure in any later step ends the route with its error. The icon
 * is the one piece of shared state, set from outside and copied into each entry.
 */
#include "launch/official_launch.h"

#include <array>

#include "accounts/account_store.h"
#include "accounts/minecraft_session.h"
#include "accounts/skin_library.h"
#include "base/encoding.h"
#include "base/guarded.h"
#include "base/text.h"
#include "catalogue/loader_install.h"
#include "config/client_mod.h"
#include "config/settings_store.h"
#include "core/files.h"
#include "core/paths.h"
#include "core/ui_events.h"
#include "game/status.h"
#include "launch/command_line.h"
#include "platform/clock.h"
#include "platform/environment.h"
#include "platform/shell.h"
#include "platform/subprocess.h"

namespace mirn {
namespace {

constexpr std::string_view kStoreApp = R"(shell:AppsFolder\Microsoft.4297127D64EC6_8wekyb3d8bbwe!Minecraft)";

// Created on first use and guarded, since the setter and a launch may run on different threads.
Guarded<std::string>& profile_icon() {
  static Guarded<std::string> icon;
  return icon;
}

void set_key(Json& object, const char* key, std::string value) { object[key] = std::move(value); }

Failure profile_failure(const Error& error) { return fail("launcher profile: {}", error.text); }

// A folder or a link of that name is no launcher that we would start.
std::optional<Path> installed_launcher() {
  // Tried in this order, and the first regular file wins. The pair holds the variable that names
  // the base folder and the path below it.
  const std::array<std::pair<const char*, std::vector<FixedName>>, 3> candidates{{
      {"ProgramFiles(x86)", {"Minecraft Launcher", "MinecraftLauncher.exe"}},
      {"ProgramFiles", {"Minecraft Launcher", "MinecraftLauncher.exe"}},
      {"LOCALAPPDATA", {"Programs", "Minecraft Launcher", "MinecraftLauncher.exe"}},
  }};
  for (const auto& [variable, names] : candidates) {
    const auto folder = platform::environment_variable(variable);
    // An unset or empty variable would otherwise turn the candidate into a relative path, looked
    // up in whatever folder the process runs in.
    if (!folder || folder->empty()) continue;
    auto path = Path(*folder);
    for (const auto name : names) path = path / name;
    const auto info = platform::file_info(path);
    if (info && info->is_file() && !info->is_link) return path;
  }
  return std::nullopt;
}

// Prefers an installed program and falls back to the store app only when none was found. A program
// that is found but fails to start ends here with its error, without trying the store app.
Result<void> open_official_launcher() {
  if (const auto launcher = installed_launcher()) {
    TRY(platform::spawn(platform::Command{.program = *launcher}));
    return {};
  }
  if (!platform::start_explorer(kStoreApp))
    return fail("the Minecraft Launcher was not found - install it from minecraft.net");
  return {};
}

// The official launcher fetches vanilla versions itself; Fabric needs its version profile beside them.
Result<std::string> official_version_id(const Profile& profile, const Path& game_folder) {
  const auto loader = normalize_loader(profile.loader);
  if (loader == "vanilla") return profile.mc_version;
  // Refused before anything is written to the launcher's folder, so these loaders leave no entry
  // behind.
  if (loader == "quilt" || loader == "forge" || loader == "neoforge") {
    return fail(
        R"({} packs only start with the launcher itself - turn off "Official Minecraft Launcher" in the settings)",
        loader);
  }
  // Reached for every loader name not handled above, so a new loader needs its own branch before
  // this line or it is installed as Fabric.
  const auto installed = TRY(install_fabric_profile(profile.mc_version, game_folder / "versions"));
  log_and_show(fmt::format("Fabric version {} installed into the Minecraft Launcher", installed.id));
  return installed.id;
}

}  // namespace

std::string iso_time_text(std::int64_t unix_ms) {
  // Negative times are raised to 0, so -5 gives "1970-01-01T00:00:00Z".
  return format_utc_time(std::max<std::int64_t>(unix_ms, 0), "%Y-%m-%dT%H:%M:%SZ");
}

std::string official_entry_key(std::string_view profile_id) { return "quarlix-" + sanitize_id(profile_id); }

std::string official_java_args(std::int64_t memory_mb, std::string_view jvm_args) {
  // A second collector makes Java refuse to start.
  const auto words = split_words(jvm_args);
  // One matching word anywhere in the arguments is enough to leave out our own collector.
  const bool own_collector = std::ranges::any_of(words, [](std::string_view word) { return chooses_collector(word); });
  const auto own = trim(jvm_args);
  // The player's arguments come last, so that where Java lets a later option override an earlier
  // one, such as a second -Xmx, theirs wins. With 4096 and no arguments the text is "-Xmx4096M
  // -XX:+UseG1GC " and the final trim drops the space at its end.
  const auto text = own_collector ? fmt::format("-Xmx{}M {}", memory_mb, own)
                                  : fmt::format("-Xmx{}M -XX:+UseG1GC {}", memory_mb, own);
  return std::string(trim(text));
}

Json with_official_entry(Json document, std::string_view key, const OfficialEntry& entry) {
  if (!document.is_object()) document = Json::object();
  // Indexing a missing key inserts null, which the next check turns into an empty object, so a
  // missing and a malformed "profiles" take the same path.
  auto& profiles = document["profiles"];
  if (!profiles.is_object()) profiles = Json::object();
  const auto name = std::string(key);
  Json item = Json::object();
  if (const auto existing = profiles.find(name); existing != profiles.end() && existing->is_object()) {
    // Starting from the existing entry keeps its `created` time and any keys that are not set
    // below.
    item = *existing;
  } else {
    set_key(item, "created", entry.now);
  }
  set_key(item, "name", fmt::format("{} (Quarlix)", entry.name));
  set_key(item, "type", "custom");
  set_key(item, "lastVersionId", entry.version_id);
  set_key(item, "gameDir", entry.game_dir);
  set_key(item, "lastUsed", entry.now);
  set_key(item, "javaArgs", entry.java_args);
  // The icon is stored inside the JSON as a data URL, so the entry needs no image file beside it.
  if (!entry.icon.empty()) set_key(item, "icon", "data:image/png;base64," + encode_base64(entry.icon));
  profiles[name] = std::move(item);
  return document;
}

// Reads, changes and replaces the whole file. A missing file counts as an empty document, and its
// folder is created first. Any other read error, or text that does not parse, returns before the
// first write.
Result<void> write_official_profile(const Path& game_folder, std::string_view key, const OfficialEntry& entry) {
  const auto file = game_folder / "launcher_profiles.json";
  auto bytes = read_file(file);
  Json document = Json::object();
  if (!bytes) {
    // Anything but a missing file may hold the player's profiles, which an empty start would replace.
    if (bytes.error().cause != Cause::kNotFound) return profile_failure(bytes.error());
    if (auto created = create_directories(game_folder); !created) return profile_failure(created.error());
  } else {
    auto parsed = parse_json(*bytes);
    if (!parsed) {
      return fail("launcher profile: launcher_profiles.json is broken, not touching it: {}", parsed.error().text);
    }
    document = std::move(*parsed);
    // Made only after the bytes have parsed, so a broken file never replaces an earlier good
    // backup. Each start overwrites it, and a backup that fails does not stop the launch.
    std::ignore = replace_file(game_folder / "launcher_profiles.json.quarlix-backup", *bytes);
  }
  const auto written = with_official_entry(std::move(document), key, entry);
  if (auto replaced = replace_file(file, to_pretty_json_text(written)); !replaced)
    return profile_failure(replaced.error());
  return {};
}

void set_official_profile_icon(std::string_view png) { *profile_icon().lock() = std::string(png); }

namespace {

// The skin that waits in the library goes onto the account; the official launcher then shows it. Never ends the route.
void hand_over_skin() {
  // Without an active account there is nothing to upload to, and the route goes on without a
  // message.
  if (!active_account()) return;
  // A failed session and a failed upload arrive as the same kind of error. Success with an empty
  // value changes nothing and is not reported.
  auto uploaded = valid_session().and_then([](const Account& account) { return upload_skin(account); });
  if (!uploaded) {
    log_and_show(fmt::format("Skin change failed, keeping the current skin: {}", uploaded.error().text));
  } else if (*uploaded) {
    log_and_show(fmt::format("Skin changed to {}", **uploaded));
  }
}

}  // namespace

Result<void> launch_official(const Profile& profile) {
  const auto game_folder = base_dir() / ".minecraft";
  hand_over_skin();
  emit_status("Installing the mod loader", 0, 1);
  // Comes after the skin step, so a skin may already have been uploaded when the loader turns out
  // to be refused.
  const auto version_id = TRY(official_version_id(profile, game_folder));

  std::int64_t memory_mb = 0;
  std::string jvm_args;
  {
    // The lock covers only these two reads and is released before the file work and the start of
    // the launcher.
    const auto settings = lock_settings();
    memory_mb = settings->memory_mb;
    jvm_args = settings->jvm_args;
  }
  // A profile's own value replaces the general one; 0 or less means that it has none. With 4096 in
  // the settings, a profile with 6144 gets 6144 and one with 0 gets 4096.
  if (profile.memory_mb > 0) memory_mb = profile.memory_mb;
  const OfficialEntry entry{
      .name = profile.name,
      .version_id = version_id,
      .game_dir = instance_dir(profile.id).text(),
      .now = iso_time_text(unix_time_ms()),
      .java_args = official_java_args(memory_mb, jvm_args),
      .icon = profile_icon().copy(),
  };
  TRY(write_official_profile(game_folder, official_entry_key(profile.id), entry));

  emit_status("Opening the Minecraft Launcher", 1, 1);
  TRY(open_official_launcher());
  log_and_show(fmt::format(R"x(The Minecraft Launcher is open - pick the profile "{} (Quarlix)" and press Play.)x",
                           profile.name));
  return {};
}

}  // namespace mirn
