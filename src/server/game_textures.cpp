/*
 * Searches the installed version folders for a Minecraft client jar and reads entries out of it.
 * Candidates are gathered from both places first, then ordered by version, and the first one large
 * enough wins. The disk is read afresh on each call.
 */
#include "server/game_textures.h"

#include <algorithm>
#include <limits>

#include "config/builtin.h"
#include "core/files.h"
#include "core/paths.h"
#include "mods/mod_files.h"
#include "platform/files.h"

namespace mirn {
namespace {

// A jar of this size or less is a stub (a loader's version folder holds one), not a whole client.
constexpr std::uint64_t kMinimumClientJar = 5'242'880;

}  // namespace

std::vector<Path> list_version_jars(const Path& versions_folder) {
  std::vector<Path> jars;
  const auto versions = platform::list_directory(versions_folder);
  if (!versions) return jars;
  for (const auto& version : *versions) {
    const auto entries = platform::list_directory(version.path);
    // A version that cannot be listed is skipped, so the others still count.
    if (!entries) continue;
    for (const auto& entry : *entries) {
      const auto dot = entry.name.rfind('.');
      // `dot > 0` leaves out an entry named just ".jar"; the match is case-sensitive.
      if (dot != std::string::npos && dot > 0 && std::string_view(entry.name).substr(dot + 1) == "jar")
        jars.push_back(entry.path);
    }
  }
  return jars;
}

bool lacks_current_game_version(const Path& jar) { return jar.text().find(kBuiltinGameVersion) == std::string::npos; }

std::optional<Path> find_game_jar() {
  auto candidates = list_version_jars(versions_dir());
  std::ranges::move(list_version_jars(base_dir() / ".minecraft" / "versions"), std::back_inserter(candidates));
  // False sorts before true, so paths naming the built-in version come first. The stable sort
  // keeps the data folder's jars ahead of the official folder's within each group.
  std::ranges::stable_sort(candidates, std::less{}, lacks_current_game_version);
  for (const auto& jar : candidates) {
    const auto info = platform::file_info(jar);
    if (info && info->size > kMinimumClientJar) return jar;
  }
  return std::nullopt;
}

std::optional<std::string> read_game_jar_entry(const Path& jar, std::string_view name) {
  return read_jar_entry(jar, {name}, std::numeric_limits<std::size_t>::max());
}

}  // namespace mirn
