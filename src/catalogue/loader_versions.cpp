/*
 * Maps loader ids to version files, reads and checks them, and searches the versions folder for
 * installed loaders. Reading goes through read_installed_loader, which builds the path, parses the
 * file and then tests its library paths, so the searches return only files that passed all three.
 * The searches differ just in the predicate that they give to find_installed.
 */
#include "catalogue/loader_versions.h"

#include <algorithm>
#include <charconv>

#include "base/text.h"
#include "catalogue/libraries.h"
#include "core/files.h"
#include "core/paths.h"

namespace mirn {
std::function<Error(Error)> in_context(std::string prefix) {
  // The closure owns its prefix, so it may outlive the caller's string. The cause is kept, which
  // lets failed_with still recognize the error further up.
  return [prefix = std::move(prefix)](Error error) {
    if (error.cause != Cause::kCancelled) error.text.insert(0, prefix);
    return error;
  };
}

Result<Path> loader_version_file(const Path& versions, std::string_view id) {
  const auto folder = TRY(versions.child(id));
  return folder / TRY(FileName::check(fmt::format("{}.json", id)));
}

Result<void> check_library_paths(const VersionJson& version, const platform::GameTarget& target) {
  // The launch takes the files from the same function.
  TRY(library_files(version.libraries, libraries_dir(), target));
  // The list of files is dropped; what counts is whether it could be built.
  return {};
}

Result<InstalledLoader> read_installed_loader(const Path& versions, std::string_view id) {
  auto json = TRY(parse_version_json(TRY(loader_version_file(versions, id))));
  TRY(check_library_paths(json));
  return InstalledLoader{std::move(json), std::string(id)};
}

namespace {

/// `matches` sees the name first with no file, then once more with its file.
std::optional<InstalledLoader> find_installed(
    const Path& versions, const std::function<bool(std::string_view name, const VersionJson* json)>& matches) {
  const auto entries = platform::list_directory(versions);
  if (!entries) return std::nullopt;
  std::vector<InstalledLoader> found;
  for (const auto& entry : *entries) {
    const auto name = to_valid_utf8(entry.name);
    // The name test comes first so that folders of other loaders are not opened and parsed. A
    // candidate that cannot be read is skipped, not reported.
    if (!matches(name, nullptr)) continue;
    auto installed = read_installed_loader(versions, name);
    if (installed && matches(name, &installed->json)) found.push_back(std::move(*installed));
  }
  // The order of the bytes of the names, not of the version numbers in them.
  std::ranges::stable_sort(found, {}, &InstalledLoader::id);
  if (found.empty()) return std::nullopt;
  return std::move(found.back());
}

}  // namespace

std::optional<InstalledLoader> find_installed_loader_version(const Path& versions, std::string_view marker,
                                                             std::string_view mc) {
  return find_installed(versions, [&](std::string_view name, const VersionJson* json) {
    return contains(name, marker) && (!json || json->inherits_from == mc);
  });
}

std::optional<InstalledLoader> find_installed_forge_version(const Path& versions, std::string_view mc) {
  // Ends the game version with a dash, so 1.8 gives "1.8-forge" and does not match
  // "1.8.9-forge...".
  const auto old_prefix = to_lower_ascii(fmt::format("{}-forge", mc));
  return find_installed(versions, [&](std::string_view name, const VersionJson* json) {
    const bool current = contains(name, "-forge-");
    const bool old = to_lower_ascii(name).starts_with(old_prefix);
    if (!json) return current || old;
    // "1.6.4-Forge9.11.1.1345" inherits from nothing and is accepted for the game version in its
    // name. A name that only contains "-forge-" proves no game version, so its file must inherit
    // from `mc`.
    return json->inherits_from == mc || (old && json->inherits_from.empty());
  });
}

// "1.0.0-beta.2" gives 1, 0, 0, 0, 2. The result is never empty: "" gives a single 0.
std::vector<std::uint64_t> loader_version_numbers(std::string_view version) {
  std::vector<std::uint64_t> numbers;
  std::size_t start = 0;
  while (true) {
    const auto end = version.find_first_of(".+-", start);
    auto piece = version.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (piece.starts_with('+')) piece.remove_prefix(1);
    std::uint64_t number = 0;
    const auto [rest, error] = std::from_chars(piece.data(), piece.data() + piece.size(), number);
    // The number must fill the piece: from_chars reads 10 from "10b" but stops before the b, so
    // the piece counts as 0, as does one too large for 64 bits.
    numbers.push_back(!piece.empty() && error == std::errc() && rest == piece.data() + piece.size() ? number : 0);
    // Tested after the push, so the last piece is counted too.
    if (end == std::string_view::npos) return numbers;
    start = end + 1;
  }
}

Path java_exe_beside(const Path& java, const platform::GameTarget& target) {
  const auto beside = java.parent().child(target.console_java);
  return beside && is_file(*beside) ? *beside : java;
}

}  // namespace mirn
