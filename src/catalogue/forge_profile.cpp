/*
 * Installs Forge from an installer jar of the older kind without running the installer.
 * read_old_forge_profile decides whether a jar is of that kind and returns its profile, which
 * install_old_forge then takes. The installation first turns the profile into a Placement, so that
 * a bad name or a missing entry ends it early; then it unpacks the jar's library, downloads the
 * other ones and writes into the version's folder. Libraries stay on disk when a later step fails,
 * while a version folder that this run created is removed.
 */
#include "catalogue/forge_profile.h"

#include "catalogue/game_services.h"
#include "catalogue/libraries.h"
#include "catalogue/loader_versions.h"
#include "core/cancel.h"
#include "core/files.h"
#include "core/paths.h"
#include "net/download.h"

namespace mirn {
namespace {

constexpr std::size_t kLibraryWorkers = 8;

/// Where each name of the profile goes, all checked before the first write.
struct Placement {
  Path version_file;
  Path library;
  // Found by `place` in one jar, so `unpack_library` must be given the same jar.
  std::size_t entry = 0;
  std::vector<LibraryFile> downloads;
};

Result<Placement> place(const ZipReader& jar, const OldForgeProfile& profile) {
  Placement placement;
  placement.version_file = TRY(loader_version_file(versions_dir(), profile.target));
  const auto path = maven_path(profile.path);
  if (path.empty()) return fail("Forge installer: \"{}\" names no library", profile.path);
  placement.library = libraries_dir() / TRY(RelativePath::check(path));
  const auto entry = jar.find(TRY(FileName::check(profile.file_path)).text());
  if (!entry) return fail("Forge installer: it holds no {}", profile.file_path);
  placement.entry = *entry;
  // The jar carries its own library; the other ones that the game needs come from their repositories.
  std::vector<Library> others;
  // Without this filter the library that the jar carries would be queued for download as well.
  // Names are compared whole, version included.
  for (const auto& library : profile.version.libraries) {
    if (library.name != profile.path) others.push_back(library);
  }
  placement.downloads = TRY(library_files(others, libraries_dir(), platform::game_target()));
  return placement;
}

Result<void> unpack_library(const ZipReader& jar, const Placement& placement) {
  return replace_file_with(placement.library,
                           [&](platform::File& file) -> Result<void> {
                             return jar.stream_entry(placement.entry, [&](std::string_view piece) -> Result<void> {
                               // Checked before each piece, so that a cancel takes effect in the
                               // middle of a library.
                               TRY(check_cancelled());
                               return file.write(piece);
                             });
                           },
                           {".part", Durability::kCached});
}

Result<void> fetch_libraries(const Placement& placement) {
  // An unset host is no error here: libraries with an address of their own do not need it, and
  // `library_task` leaves the address of the other ones empty.
  const auto host = game_service_url(GameService::kLibraries).value_or("");
  std::vector<DownloadTask> tasks;
  for (const auto& file : placement.downloads) tasks.push_back(library_task(file, libraries_dir(), host));
  return download_parallel(std::move(tasks), kLibraryWorkers).map_error(in_context("Forge libraries: "));
}

/// What the installer did for a version that inherits from none: the game's jar under the new version's name.
Result<void> copy_game_jar(const Placement& placement, std::string_view mc) {
  const auto own = TRY(loader_version_file(versions_dir(), mc)).with_extension(".jar");
  if (!is_file(own)) return fail("Forge needs the jar of Minecraft {}, which is not downloaded", mc);
  return copy_file(own, placement.version_file.with_extension(".jar")).map_error(prefixed("game jar: "));
}

}  // namespace

Result<std::optional<OldForgeProfile>> read_old_forge_profile(const ZipReader& jar, std::string_view jar_name) {
  const auto broken = [&](const Error& error) {
    return Error{fmt::format("{} is no Forge installer: {}", jar_name, error.text)};
  };
  const auto entry = jar.find("install_profile.json");
  // A `version.json` marks the newer kind even when a profile is there too, so both tests come
  // before anything is read.
  if (!entry || jar.find("version.json")) return std::nullopt;
  const auto text = TRY(jar.read_entry(*entry).map_error(broken));
  const auto document = TRY(parse_json(text, DuplicateKeys::kKeep).map_error(broken));
  const auto& install = member(document, "install");
  const auto& info = member(document, "versionInfo");
  if (!install.is_object() || !info.is_object()) return std::nullopt;
  // The profile keeps `versionInfo` twice: the JSON goes to disk unchanged, and the parsed form
  // answers questions such as which libraries it lists and whether it inherits.
  OldForgeProfile profile{text_at(install, "target"), text_at(install, "path"), text_at(install, "filePath"), info,
                          TRY(parse_version_json_text(to_json_text(info)).map_error(broken))};
  if (profile.target.empty() || profile.path.empty() || profile.file_path.empty())
    return Failure(broken(Error{"install_profile.json lacks target, path or filePath"}));
  return profile;
}

Result<InstalledLoader> install_old_forge(const ZipReader& jar, const OldForgeProfile& profile, std::string_view mc) {
  const auto placement = TRY(place(jar, profile));
  TRY(unpack_library(jar, placement).map_error(in_context("Forge library: ")));
  TRY(fetch_libraries(placement));

  const auto folder = placement.version_file.parent();
  // Must be asked before the first write into the folder, since afterwards the folder exists in
  // either case.
  const bool folder_existed = path_exists(folder);
  // Run as a lambda so that a failing TRY ends up in `written` and the cleanup below still
  // happens.
  auto written = [&]() -> Result<void> {
    if (profile.version.inherits_from.empty()) TRY(copy_game_jar(placement, mc));
    // Last chance to cancel: once the version file is in place, the version counts as installed.
    TRY(check_cancelled());
    return replace_file(placement.version_file, to_pretty_json_text(profile.version_info),
                        {".part", Durability::kCached});
  }();
  if (!written) {
    if (!folder_existed) std::ignore = remove_tree(folder);
    return Failure(std::move(written.error()));
  }
  return InstalledLoader{profile.version, profile.target};
}

}  // namespace mirn
