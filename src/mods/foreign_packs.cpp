/*
 * Turns a Modrinth, Prism/MultiMC or CurseForge archive into a new profile. Each importer reads
 * the archive's index, refuses a loader other than Fabric before a profile is created, makes the
 * profile and then fills its instance folder. Files that a Modrinth or CurseForge index lists are
 * downloaded, and one that fails is reported and passed over, whereas a failed copy out of the
 * archive ends the import through discard_failed_profile. Modrinth addresses are held against a
 * fixed list of hosts, while a CurseForge file gets its name from the address that finally
 * answered.
 */
#include "mods/foreign_packs.h"

#include <array>

#include "base/encoding.h"
#include "base/text.h"
#include "config/settings_changes.h"
#include "core/deployment.h"
#include "core/files.h"
#include "core/log.h"
#include "core/paths.h"
#include "core/ui_events.h"
#include "game/status.h"
#include "mods/pack_archive.h"
#include "mods/pack_import.h"
#include "net/download.h"
#include "net/http.h"
#include "platform/crypto.h"

namespace mirn {
namespace {

// Exact host names: a port or another subdomain is not the same host.
constexpr std::array<std::string_view, 4> kPackDownloadHosts = {"cdn.modrinth.com", "github.com",
                                                                "raw.githubusercontent.com", "gitlab.com"};

// One entry of the index's file list. The code below takes an empty hash as not given.
struct ModrinthFile {
  std::string path;
  std::vector<std::string> downloads;
  std::string sha1;
  std::string sha512;
  bool client_unsupported = false;
};

ModrinthFile read_modrinth_file(const Json& item) {
  ModrinthFile file;
  file.path = text_at(item, "path");
  for (const auto& url : list_at(item, "downloads")) {
    if (url.is_string()) file.downloads.push_back(url.get<std::string>());
  }
  file.sha1 = text_at(member(item, "hashes"), "sha1");
  file.sha512 = text_at(member(item, "hashes"), "sha512");
  file.client_unsupported = text_at(member(item, "env"), "client") == "unsupported";
  return file;
}

// A file that only names a SHA-512 is checked against that once it is in place.
Result<void> download_pack_file(const std::string& url, const Path& target, const ModrinthFile& file) {
  TRY(download_file(url, target, file.sha1));
  // A sha1 has already gone to download_file, so the SHA-512 is compared only when there is no
  // sha1.
  if (!file.sha1.empty() || file.sha512.empty()) return {};
  const auto actual = TRY(digest_of_file(platform::DigestKind::kSha512, target));
  if (!equals_ignore_case(actual, file.sha512)) {
    // The mismatching file has to go, because the caller moves on to the next address and, if none
    // works, lists the file as missing.
    std::ignore = remove_file_if_present(target);
    return fail("checksum mismatch for {}", target.name());
  }
  return {};
}

// "Could not download" lines and the list of what is missing.
void fetch_modrinth_files(const Json& files, const Path& instance, std::vector<std::string>& missing) {
  const auto& list = as_list(files);
  const auto total = list.size();
  for (std::size_t i = 0; i < total; i++) {
    emit_status("Downloading pack files", i, total);
    const auto file = read_modrinth_file(list[i]);
    if (file.client_unsupported) continue;
    const auto relative = safe_archive_path(file.path);
    // A path that safe_archive_path refuses is never joined to the instance folder. It is only
    // listed as missing, in full.
    if (!relative || file.downloads.empty()) {
      missing.push_back(file.path);
      continue;
    }
    if (pack_entry_skipped(relative->text())) {
      log_line("Left out of the import, as the launcher's own: {}", file.path);
      continue;
    }
    // Stays the reported reason when is_allowed_pack_download turns down every address, since no
    // attempt then replaces it.
    Error last{"no https download"};
    bool done = false;
    for (const auto& url : file.downloads) {
      if (!is_allowed_pack_download(url)) continue;
      // Addresses are tried in the pack's order until one works. Only the last error is kept, so
      // after two failing mirrors the message carries the second one's.
      auto fetched = download_pack_file(url, instance / *relative, file);
      if (fetched) {
        done = true;
        break;
      }
      last = std::move(fetched.error());
    }
    if (!done) {
      missing.emplace_back(last_path_part(file.path));
      log_and_show(fmt::format("Could not download {}: {}", file.path, last.text));
    }
  }
}

// An empty name means that the pack asks for no loader, which the importers accept.
struct Loader {
  std::string name;
  std::string version;
};

// The version is kept for Fabric alone, because the import stops at any other loader before a
// version would be used. When several loaders are named, the last in the object's order wins.
Loader modrinth_loader(const Json& dependencies) {
  Loader loader;
  if (!dependencies.is_object()) return loader;
  for (const auto& [key, value] : dependencies.items()) {
    if (key == "forge") loader = {"Forge", ""};
    if (key == "neoforge") loader = {"NeoForge", ""};
    if (key == "quilt-loader") loader = {"Quilt", ""};
    if (key == "fabric-loader") loader = {"fabric", value.is_string() ? value.get<std::string>() : ""};
  }
  return loader;
}

// Goes through the whole text, so the last name line wins, and without one the name passed in
// comes back. The line name = "My Pack" gives My Pack, because blanks around key and value and
// quotes at the value's ends are removed. An empty value gives an empty name, which
// import_mmc_instance then replaces with its default.
std::string instance_name_from_cfg(std::string_view text, std::string name) {
  // The lines are views into this text, which must outlive the loop.
  const auto unix_lines = replace_all(text, "\r\n", "\n");
  for (auto line : split(unix_lines, '\n')) {
    if (line.ends_with('\r')) line.remove_suffix(1);
    const auto equals = line.find('=');
    if (equals == std::string_view::npos || trim(line.substr(0, equals)) != "name") continue;
    auto value = trim(line.substr(equals + 1));
    while (value.starts_with('"')) value.remove_prefix(1);
    while (value.ends_with('"')) value.remove_suffix(1);
    name = std::string(value);
  }
  return name;
}

// Answers in two ways: the loader is returned, and the Minecraft version goes into game_version,
// which keeps its old value when no net.minecraft component is listed.
Loader mmc_loader(const Json& components, std::string& game_version) {
  Loader loader;
  for (const auto& component : as_list(components)) {
    const auto& uid = member(component, "uid");
    if (!uid.is_string()) continue;
    const auto& version = text_at(component, "version");
    const auto& id = uid.get_ref<const std::string&>();
    if (id == "net.minecraft") game_version = version;
    if (id == "net.fabricmc.fabric-loader") loader = {"fabric", version};
    if (id == "net.minecraftforge") loader = {"Forge", ""};
    if (id == "org.quiltmc.quilt-loader") loader = {"Quilt", ""};
    if (id == "net.neoforged") loader = {"NeoForge", ""};
  }
  return loader;
}

// Reads an id as a whole number from zero up. A missing key, a text such as "12" and the number -5
// all give 0.
std::int64_t count_member(const Json& item, std::string_view key) {
  const auto& value = member(item, key);
  if (!value.is_number_integer()) return 0;
  return std::max<std::int64_t>(0, as_integer(value));
}

// One CurseForge file into mods/ (or resourcepacks/ for a zip), through a part file in mods/.
Result<void> fetch_curseforge_file(const Path& instance, std::int64_t project, std::int64_t file_id) {
  const auto url =
      fmt::format("{}/api/v1/mods/{}/files/{}/download", deployment_text("curseforgeUrl"), project, file_id);
  const auto mods = instance / "mods";
  std::optional<Path> part;
  std::string name;
  platform::File out;
  // The order in on_head matters. The status is checked before a file exists, the name comes from
  // the final address, and part is set before the file is opened, so the clean-up below finds it
  // whatever fails later.
  const auto head = download_agent().stream({.url = url, .cancellable = true},
                                            {.on_head = [&](const HttpHead& got) -> Result<void> {
                                               if (got.status != 200) return fail("HTTP {}", got.status);
                                               name = curseforge_file_name(got.final_url, project, file_id);
                                               part = TRY(mods.child(name + ".part"));
                                               out = TRY(platform::File::open(*part, platform::OpenMode::kTruncate));
                                               return {};
                                             },
                                             .on_body = [&](std::string_view piece) { return out.write(piece); }});
  // Closed before the file is removed or renamed, because Windows does not normally allow either
  // while it is open.
  out.close();
  if (!head) {
    if (part) std::ignore = remove_file_if_present(*part);
    return Failure(head.error());
  }
  auto target = mods / TRY(FileName::check(name));
  // Even a zip arrives in mods/ under its .part name and moves only when complete, so an
  // unfinished download never carries a name ending in .jar or .zip.
  if (to_lower_ascii(name).ends_with(".zip")) {
    std::ignore = create_directories(instance / "resourcepacks");
    target = instance / "resourcepacks" / TRY(FileName::check(name));
  }
  return platform::rename_replacing(*part, target);
}

}  // namespace

bool is_allowed_pack_download(std::string_view url) {
  if (!url.starts_with("https://")) return false;
  auto host = url.substr(8);
  host = host.substr(0, host.find_first_of("/?#"));
  if (const auto at = host.rfind('@'); at != std::string_view::npos) host = host.substr(at + 1);
  const auto lower = to_lower_ascii(host);
  return std::ranges::find(kPackDownloadHosts, lower) != kPackDownloadHosts.end();
}

// An address without a path, or a last segment that gives no usable .jar or .zip name, leads to
// the built name: project 12 and file 34 become curseforge-12-34.jar. The ending is tested in any
// letter case.
std::string curseforge_file_name(std::string_view final_url, std::int64_t project, std::int64_t file) {
  auto path = final_url;
  if (const auto scheme = path.find("://"); scheme != std::string_view::npos) {
    path = path.substr(scheme + 3);
    const auto slash = path.find('/');
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash);
  }
  path = path.substr(0, path.find_first_of("?#"));
  // For the path /files/12/Some%20Mod.jar this is Some%20Mod.jar. The cut comes before the
  // decoding, so an encoded slash (%2F) does not move it but ends up in the name, which is tested
  // below.
  const auto segment = path.substr(path.rfind('/') == std::string_view::npos ? 0 : path.rfind('/') + 1);
  auto name = pack_file_name(decode_url_path(segment));
  const auto lower = to_lower_ascii(name);
  const bool usable = name.size() >= 4 && (lower.ends_with(".jar") || lower.ends_with(".zip"));
  // Two dots alone would pass the extension test as "..jar" does not; the checked name decides.
  if (!usable || !FileName::check(name)) return fmt::format("curseforge-{}-{}.jar", project, file);
  return name;
}

Result<std::string> import_modrinth_pack(const ZipReader& archive) {
  const auto index =
      TRY(read_archive_json(archive, "modrinth.index.json").map_error(prefixed("broken modrinth.index.json: ")));
  const auto& dependencies = member(index, "dependencies");
  const auto loader = modrinth_loader(dependencies);
  if (!loader.name.empty() && loader.name != "fabric") return only_fabric(loader.name);
  const auto profile =
      TRY(create_imported_profile(text_at(index, "name"), text_at(dependencies, "minecraft"), loader.version));
  const auto instance = instance_dir(profile.id);
  // The lambda is called on the spot, at its closing }(), and discard_failed_profile receives the
  // result. A TRY inside therefore leaves only the lambda, and the clean-up still gets its turn.
  return discard_failed_profile(profile.id, [&]() -> Result<std::string> {
    log_and_show(fmt::format("Importing Modrinth pack {} {} (Minecraft {})", text_at(index, "name"),
                             text_at(index, "versionId"), profile.mc_version));
    std::vector<std::string> missing;
    fetch_modrinth_files(member(index, "files"), instance, missing);
    const auto total = list_at(index, "files").size();
    emit_status("Copying the pack's files", total, total);
    TRY(extract_archive_tree(archive, "overrides/", instance));
    // The Modrinth format lays client-overrides over overrides, so this tree is copied second.
    TRY(extract_archive_tree(archive, "client-overrides/", instance));
    if (!missing.empty()) log_and_show(fmt::format("Not downloaded: {}", join(missing, ", ")));
    return profile.id;
  }());
}

// For the index Pack/mmc-pack.json the prefix is Pack/ and the first choice of name is Pack. With
// the index at the root or under ./ the prefix is empty, and so is the name until instance.cfg or
// the default supplies one. The later lookups in the archive put this prefix before their paths.
Result<std::string> import_mmc_instance(const ZipReader& archive, const std::string& index) {
  std::string prefix;
  if (const auto slash = index.rfind('/'); slash != std::string::npos) {
    const auto folder = index.substr(0, slash);
    if (!folder.empty() && folder != ".") prefix = folder + "/";
  }
  const auto pack =
      TRY(read_archive_json(archive, prefix + "mmc-pack.json").map_error(prefixed("broken mmc-pack.json: ")));
  std::string name =
      prefix.empty() ? "" : std::string(last_path_part(std::string_view(prefix).substr(0, prefix.size() - 1)));
  if (const auto cfg = archive.find(prefix + "instance.cfg")) {
    // The name is optional here. A file that cannot be read within the 1 MiB limit, or that is not
    // UTF-8, counts as empty, so the folder's name stays.
    auto text = archive.read_entry(*cfg, std::size_t{1} << 20U).value_or("");
    if (!is_valid_utf8(text)) text.clear();
    name = instance_name_from_cfg(text, name);
  }
  std::string game_version;
  const auto loader = mmc_loader(member(pack, "components"), game_version);
  if (!loader.name.empty() && loader.name != "fabric") return only_fabric(loader.name);
  if (name.empty() || name == ".") name = "Imported instance";
  const auto profile = TRY(create_imported_profile(name, game_version, loader.version));
  return discard_failed_profile(profile.id, [&]() -> Result<std::string> {
    log_and_show(fmt::format("Importing Prism/MultiMC instance {} (Minecraft {})", name, profile.mc_version));
    emit_status("Copying the instance", 0, 1);
    const auto names = archive_entry_names(archive);
    const auto dotted = prefix + ".minecraft/";
    const bool has_dotted =
        std::ranges::any_of(names, [&](const std::string& entry) { return entry.starts_with(dotted); });
    // minecraft/ is used only when no entry lies under .minecraft/. Just this one tree is copied,
    // so the instance's files beside it, such as instance.cfg, stay out of the profile.
    const auto root = has_dotted ? dotted : prefix + "minecraft/";
    const auto files = TRY(extract_archive_tree(archive, root, instance_dir(profile.id)));
    log_and_show(fmt::format("Copied {} files", files));
    return profile.id;
  }());
}

Result<std::string> import_curseforge_pack(const ZipReader& archive) {
  // Without a TRY here, an unreadable manifest and one of another type end with the same message.
  const auto manifest = read_archive_json(archive, "manifest.json");
  if (!manifest || !manifest->is_object() || text_at(*manifest, "manifestType") != "minecraftModpack") {
    return fail("unknown pack format (manifest.json is not a CurseForge modpack)");
  }
  const auto& minecraft = member(*manifest, "minecraft");
  Loader loader;
  for (const auto& entry : list_at(minecraft, "modLoaders")) {
    const auto& id = text_at(entry, "id");
    const auto dash = id.find('-');
    const Loader candidate{id.substr(0, dash), dash == std::string::npos ? "" : id.substr(dash + 1)};
    // An id such as fabric-1.2 splits at its first dash into fabric and 1.2. The first entry
    // serves as a start and one marked primary replaces it; of two marked ones the later wins.
    if (flag_at(entry, "primary") || loader.name.empty()) loader = candidate;
  }
  if (const auto lower = to_lower(loader.name); !lower.empty() && lower != "fabric") return only_fabric(loader.name);
  const auto profile =
      TRY(create_imported_profile(text_at(*manifest, "name"), text_at(minecraft, "version"), loader.version));
  const auto instance = instance_dir(profile.id);
  // The part files are opened in this folder, so it has to exist before the first download.
  std::ignore = create_directories(instance / "mods");
  log_and_show(fmt::format("Importing CurseForge pack {} {} (Minecraft {})", text_at(*manifest, "name"),
                           text_at(*manifest, "version"), profile.mc_version));
  const auto& files = list_at(*manifest, "files");
  const auto total = files.size();
  std::size_t failures = 0;
  for (std::size_t i = 0; i < total; i++) {
    emit_status("Downloading mods from CurseForge", i, total);
    const auto project = count_member(files[i], "projectID");
    const auto file = count_member(files[i], "fileID");
    // Runs outside discard_failed_profile, so failed downloads are only counted, even when all of
    // them fail. The copy below alone decides whether the profile is kept.
    if (auto fetched = fetch_curseforge_file(instance, project, file); !fetched) {
      failures++;
      log_and_show(fmt::format("CurseForge mod {} (file {}): {}", project, file, fetched.error().text));
    }
  }
  return discard_failed_profile(profile.id, [&]() -> Result<std::string> {
    std::string folder = text_at(*manifest, "overrides");
    // Slashes at the end come off and one is put back below, so overrides and overrides/ name the
    // same tree.
    if (folder.empty()) folder = "overrides";
    while (folder.ends_with('/')) folder.pop_back();
    emit_status("Copying the pack's files", total, total);
    TRY(extract_archive_tree(archive, folder + "/", instance));
    if (failures > 0) {
      log_and_show(
          fmt::format("{} mods could not be downloaded (some authors block downloads outside the CurseForge "
                      "app) - add them to the mods folder by hand",
                      failures));
    }
    return profile.id;
  }());
}

}  // namespace mirn
