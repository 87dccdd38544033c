/*
 * Works out what kind of file it was given and puts the contents into a profile. import_pack sends
 * a .jar to import_jar_mod and opens anything else as a zip, for which import_archive picks an
 * importer by the entry names. Single mods and resource packs go into an existing profile, while
 * .zpack files and game folders get a new one from create_imported_profile and are then extracted
 * into its instance folder. A zip that merely wraps one pack goes through import_nested_pack,
 * which calls import_pack again one level deeper.
 */
#include "mods/pack_import.h"

#include <cmath>
#include <cstdint>

#include "base/encoding.h"
#include "base/text.h"
#include "config/settings_changes.h"
#include "config/settings_store.h"
#include "core/files.h"
#include "core/paths.h"
#include "core/ui_events.h"
#include "game/status.h"
#include "mods/foreign_packs.h"
#include "mods/mod_sync.h"
#include "mods/pack_archive.h"
#include "platform/clock.h"
#include "platform/crypto.h"

namespace mirn {
namespace {

// Stands in when a pack names no game version, as with import_game_folders, which passes an empty
// one.
constexpr std::string_view kDefaultGameVersion = "1.21.11";
// 4 * 2^30 = 4294967296 bytes; a nested pack of exactly this size still passes.
constexpr std::uint64_t kMaxNestedPack = 4ULL << 30U;

// Gives a copy, so the settings lock ends with this call. import_jar_mod can then wait for its
// ModTurn without holding the settings; export_profile takes the settings inside its turn, and the
// opposite nesting here could deadlock.
Result<Profile> receiving_profile(std::string_view target) {
  const auto settings = lock_settings();
  if (!target.empty()) {
    const auto* profile = find_profile(*settings, target);
    if (!profile) return fail("unknown profile");
    return *profile;
  }
  const auto* profile = find_profile(*settings, settings->selected_profile);
  if (!profile) return fail("no profile selected");
  return *profile;
}

std::string_view without_extension(std::string_view name) {
  const auto dot = name.rfind('.');
  // Just the last extension goes: my.pack.zip gives my.pack, and a name without a dot comes back
  // whole.
  return dot == std::string_view::npos ? name : name.substr(0, dot);
}

Result<std::string> import_jar_mod(const Path& path, std::string_view name, std::string_view target) {
  // A sync of this profile reads the folder's jars; it finds this one whole or not at all.
  const auto profile = TRY(receiving_profile(target));
  const ModTurn turn(profile.id);
  // A jar is itself a zip, so opening it finds a damaged file before anything in the profile is
  // touched.
  const auto jar = ZipReader::open(path);
  if (!jar) return fail("this .jar is broken");
  if (!jar->find("fabric.mod.json")) return fail("this .jar is not a Fabric mod");
  const auto file_name = TRY(FileName::check(pack_file_name(last_path_part(name))));
  const auto mods = instance_dir(profile.id) / "mods";
  TRY(create_directories(mods));
  TRY(copy_file(path, mods / file_name));
  log_and_show(fmt::format("Added {} to {}", file_name.text(), profile.name));
  return profile.id;
}

Result<std::string> add_resource_pack(const Path& path, std::string_view name, const Profile& profile) {
  const auto folder = instance_dir(profile.id) / "resourcepacks";
  TRY(create_directories(folder));
  // The extension is cut and .zip put on, whatever the file was called when it arrived.
  const auto file_name =
      TRY(FileName::check(fmt::format("{}.zip", pack_file_name(without_extension(last_path_part(name))))));
  TRY(copy_file(path, folder / file_name));
  log_and_show(fmt::format("Added resource pack {} to {} (switch it on in Minecraft: Options > Resource Packs)",
                           file_name.text(), profile.name));
  return profile.id;
}

// A JSON number with no fraction that fits in 64 bits, written as 2 or as 2.0.
std::optional<std::int64_t> whole_number(const Json& value) {
  if (value.is_number_integer()) {
    // An unsigned value counts as an integer too, and one above INT64_MAX would not survive the
    // signed conversion below.
    if (value.is_number_unsigned() && value.get<std::uint64_t>() > std::uint64_t{INT64_MAX}) return std::nullopt;
    return value.get<std::int64_t>();
  }
  if (!value.is_number_float()) return std::nullopt;
  const auto number = value.get<double>();
  // 2.0 passes and 2.5 does not. NaN fails the first test because it equals nothing, and infinity
  // fails the range. The bounds lie inside the 64-bit limit of about 9.22e18, which keeps the cast
  // defined.
  if (number != std::trunc(number) || number < -9.2e18 || number > 9.2e18) return std::nullopt;
  return static_cast<std::int64_t>(number);
}

Result<std::string> import_zpack(const ZipReader& archive, std::string_view name) {
  const auto manifest = read_archive_json(archive, "zpack.json");
  if (!manifest || !manifest->is_object()) return fail("this .zpack is damaged (zpack.json can't be read)");
  const auto& format = member(*manifest, "format");
  // Format 1 passes and 2 is refused; a manifest without a whole number here is let through.
  if (const auto number = whole_number(format); number && *number > 1) {
    return fail("this .zpack was made by a newer launcher - update the launcher first");
  }
  // A manifest without a loader goes on, as create_imported_profile sets fabric itself.
  if (const auto& loader = member(*manifest, "loader"); loader.is_string() && loader.get<std::string>() != "fabric") {
    return only_fabric(loader.get<std::string>());
  }
  const auto& pack_name = text_at(*manifest, "name");
  // A blank name falls back to the file's: Pack.zpack becomes Pack.
  const auto display = trim(pack_name).empty() ? std::string(without_extension(name)) : pack_name;
  const auto profile =
      TRY(create_imported_profile(display, text_at(*manifest, "mcVersion"), text_at(*manifest, "loaderVersion")));
  const auto memory = member(*manifest, "memoryMb");
  // The steps run in a lambda called on the spot, so a TRY that fails inside leaves the lambda and
  // not this function, and its error still reaches discard_failed_profile.
  return discard_failed_profile(profile.id, [&]() -> Result<std::string> {
    emit_status("Copying files", 0, 1);
    const auto files = TRY(extract_archive_tree(archive, "overrides/", instance_dir(profile.id)));
    // Zero, negative or missing memory leaves the new profile's own value alone.
    if (const auto memory_mb = whole_number(memory); memory_mb && *memory_mb > 0) {
      TRY(set_profile_memory(profile.id, *memory_mb));
    }
    log_and_show(fmt::format("Imported {} files into {} (Minecraft {})", files, profile.name, profile.mc_version));
    return profile.id;
  }());
}

// Where a marker such as "mods/" stands in an entry name, when it counts as the start of a game folder.
std::optional<std::size_t> marker_place(std::string_view name, std::string_view marker) {
  const auto place = name.find(marker);
  if (place == std::string_view::npos) return std::nullopt;
  // The marker must begin a path component: in mymods/a.jar it follows a y and does not count.
  if (place != 0 && name[place - 1] != '/') return std::nullopt;
  // At most two folders may stand above it: Pack/.minecraft/mods/a.jar has two slashes before
  // mods/ and passes, a/b/c/mods/a.jar has three and does not.
  if (std::ranges::count(name.substr(0, place), '/') > 2) return std::nullopt;
  return place;
}

std::optional<std::string> game_folder_root(const std::vector<std::string>& names) {
  static constexpr std::string_view kMarkers[] = {"mods/",          "config/",      "saves/",
                                                  "resourcepacks/", "shaderpacks/", "options.txt"};
  // Unset means that no marker was found, while an empty string means that the game folder is the
  // top of the archive.
  std::optional<std::string> root;
  for (const auto& name : names) {
    for (const auto marker : kMarkers) {
      const auto place = marker_place(name, marker);
      // The shortest prefix wins, so with mods/a.jar and old/config/b.txt the root is empty and
      // both files are extracted.
      if (place && (!root || *place < root->size())) root = name.substr(0, *place);
    }
  }
  return root;
}

Result<std::string> import_game_folders(const ZipReader& archive, std::string_view name,
                                        const std::vector<std::string>& names) {
  const auto root = game_folder_root(names);
  if (!root) return fail("no mods, worlds or settings found in this file");
  auto display = without_extension(name);
  // A file called .minecraft.zip is left with an empty name here, which create_imported_profile
  // turns into Imported.
  if (display.ends_with(".minecraft")) display.remove_suffix(std::string_view(".minecraft").size());
  const auto profile = TRY(create_imported_profile(display, "", ""));
  return discard_failed_profile(profile.id, [&]() -> Result<std::string> {
    emit_status("Copying files", 0, 1);
    const auto files = TRY(extract_archive_tree(archive, *root, instance_dir(profile.id)));
    log_and_show(fmt::format("Imported {} files into {} (Minecraft {} - change it if the mods need another version)",
                             files, profile.name, profile.mc_version));
    return profile.id;
  }());
}

std::vector<std::string> nested_packs(const std::vector<std::string>& names) {
  std::vector<std::string> found;
  for (const auto& name : names) {
    // Packs inside folders do not count, since those may be ordinary content such as resource
    // packs.
    if (contains(name, "/")) continue;
    const auto lower = to_lower(name);
    if (lower.ends_with(".mrpack") || lower.ends_with(".zip") || lower.ends_with(".lcpack")) found.push_back(name);
  }
  return found;
}

Result<std::string> import_nested_pack(const ZipReader& archive, const std::string& entry, std::uint32_t depth,
                                       std::string_view target) {
  const auto index = archive.find(entry);
  if (!index) return fail("{} is missing", entry);
  // Asked before extraction, so an oversized entry takes no disk space.
  if (TRY(archive.entry_size(*index)) > kMaxNestedPack) return fail("the pack inside is too big");
  const auto folder = import_cache_dir();
  TRY(create_directories(folder));
  const auto file = TRY(folder.child(fmt::format("nested-{}.zip", to_hex(platform::random_bytes(8)))));
  // The lambda catches early returns, so the extracted file is removed on success and failure
  // alike. Importers must therefore have copied what they need by the time they return.
  auto result = [&]() -> Result<std::string> {
    TRY(extract_archive_entry(archive, *index, file));
    // The entry's own name is passed on because it decides the kind; the temporary file ends in
    // .zip whatever it holds.
    return import_pack(file, entry, depth, target);
  }();
  std::ignore = remove_file_if_present(file);
  return result;
}

bool is_instance_index(std::string_view name) {
  auto trimmed = name;
  while (trimmed.ends_with('/')) trimmed.remove_suffix(1);
  const auto slash = trimmed.rfind('/');
  const auto last = slash == std::string_view::npos ? trimmed : trimmed.substr(slash + 1);
  // mmc-pack.json and Pack/mmc-pack.json match; a/b/mmc-pack.json lies too deep.
  return last == "mmc-pack.json" && std::ranges::count(trimmed, '/') <= 1;
}

Result<std::string> import_archive(const ZipReader& archive, const Path& path, std::string_view name,
                                   std::uint32_t depth, std::string_view target, bool lcpack) {
  const auto names = archive_entry_names(archive);
  const auto has = [&](std::string_view wanted) { return std::ranges::find(names, wanted) != names.end(); };
  // The first match wins, so exact index files come before the looser guesses. A .zpack with
  // overrides/mods/a.jar would otherwise also pass as a game folder with the root overrides/.
  if (has("zpack.json")) return import_zpack(archive, name);
  if (has("modrinth.index.json")) return import_modrinth_pack(archive);
  if (has("manifest.json")) return import_curseforge_pack(archive);
  if (const auto index = std::ranges::find_if(names, is_instance_index); index != names.end()) {
    return import_mmc_instance(archive, *index);
  }
  if (has("pack.mcmeta") && !has_mods_folder(names))
    return add_resource_pack(path, name, TRY(receiving_profile(target)));
  // From depth 0 this opens packs at depths 1 and 2 and looks no further inside the latter, which
  // bounds zips within zips. Two or more candidates are ambiguous and fall through to the game
  // folder search.
  if (depth < 2) {
    if (const auto nested = nested_packs(names); nested.size() == 1) {
      auto result = import_nested_pack(archive, nested.front(), depth + 1, target);
      // Other files report the nested pack's error as it is; an .lcpack gets one more try as a
      // game folder.
      if (result || !lcpack) return result;
    }
  }
  auto result = import_game_folders(archive, name, names);
  if (!result && lcpack) {
    auto tops = top_level_names(names);
    if (tops.size() > 8) tops.resize(8);
    return fail("unknown .lcpack content ({}). Contains: {}", result.error().text, join(tops, ", "));
  }
  return result;
}

}  // namespace

Path import_cache_dir() { return data_dir() / "cache" / "import"; }

Failure only_fabric(std::string_view loader) {
  return fail("this pack uses {} - the launcher can only start Fabric packs right now", loader);
}

Result<Profile> create_imported_profile(std::string_view display_name, std::string_view mc_version,
                                        std::string_view loader_version) {
  // The game version names folders of the data folder, and a pack is a stranger's file.
  if (!mc_version.empty() && !FileName::check(mc_version)) {
    return fail("the game version \"{}\" is no plain name", mc_version);
  }
  if (!loader_version.empty() && !FileName::check(loader_version)) {
    return fail("the loader version \"{}\" is no plain name", loader_version);
  }
  auto display = std::string(first_chars(trim(display_name), 32));
  if (display.empty()) display = "Imported";

  // Held until the function returns, so no other import can take the same id between the check and
  // the save.
  auto settings = lock_settings();
  const auto base = to_lower_ascii(sanitize_id(display));
  // A folder with content counts as taken even without a profile: its files would mix with the
  // pack's, and the clean-up below would delete them.
  const auto taken = [&](const std::string& id) {
    return find_profile(*settings, id) != nullptr || !entries_of(instance_dir(id)).empty();
  };
  auto id = base;
  // If pack and pack-2 are taken, the id becomes pack-3.
  for (int n = 2; taken(id); n++) id = fmt::format("{}-{}", base, n);

  Profile profile;
  profile.id = id;
  profile.name = display;
  profile.mc_version = mc_version.empty() ? std::string(kDefaultGameVersion) : std::string(mc_version);
  profile.loader = "fabric";
  profile.loader_version = loader_version;
  profile.created = unix_time_ms();
  profile.imported = true;
  // The folder was empty, or the id would be taken, so on failure it can go whole.
  TRY(create_directories(instance_dir(id)));
  // Written before the settings are saved, so a saved new profile has its marker from the start.
  if (auto marked = write_file(unfinished_import_marker(id), ""); !marked) {
    std::ignore = remove_tree(instance_dir(id));
    return Failure(std::move(marked.error()));
  }
  const auto previous_selection = settings->selected_profile;
  settings->profiles.push_back(profile);
  settings->selected_profile = id;
  if (auto saved = save_config(*settings); !saved) {
    // The lock is still held, so the last entry is the one just pushed.
    settings->profiles.pop_back();
    settings->selected_profile = previous_selection;
    std::ignore = remove_tree(instance_dir(id));
    return Failure(std::move(saved.error()));
  }
  return profile;
}

Result<std::string> import_pack(const Path& path, std::string_view name, std::uint32_t depth, std::string_view target) {
  const auto lower = to_lower(name);
  const bool lcpack = lower.ends_with(".lcpack");
  // Tested before the archive is opened, as a jar would open as a zip too and be judged by its
  // entry names.
  if (lower.ends_with(".jar")) return import_jar_mod(path, name, target);
  const auto archive = ZipReader::open(path);
  if (!archive) {
    if (lcpack) return fail("this .lcpack could not be read (it is not a zip archive)");
    return fail("this is not a modpack (no zip / .mrpack file)");
  }
  return import_archive(*archive, path, name, depth, target, lcpack);
}

}  // namespace mirn
