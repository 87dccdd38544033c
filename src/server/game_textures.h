#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/path.h"

// Textures come from a Minecraft client jar that is already on the machine; the launcher ships none. Any thread;
// nothing here is cached, so a jar that appears while the launcher runs is seen by the next call.

namespace mirn {

/// The direct `.jar` entries of every version folder under `versions_folder`, in listing order; empty when the folder
/// cannot be listed.
std::vector<Path> list_version_jars(const Path& versions_folder);

/// The sort key of `find_game_jar`: whether the path's text misses the built-in game version anywhere in it.
bool lacks_current_game_version(const Path& jar);

/// A client jar from the data folder's versions, then the official game folder's: one of the built-in version first,
/// else the first one over 5 MiB. Nothing when none qualifies.
std::optional<Path> find_game_jar();

/// The whole entry stored under exactly `name`; nothing when the jar or the entry cannot be read.
std::optional<std::string> read_game_jar_entry(const Path& jar, std::string_view name);

}  // namespace mirn
