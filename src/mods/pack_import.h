#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/path.h"
#include "config/config.h"
#include "core/zip.h"

// Imports a dropped or downloaded file of any supported kind: our own packs, other launchers' packs and instances,
// zips of game folders, resource packs and single mod jars. Runs on the caller's thread and reports through the
// page's progress bar and activity log. A profile that the import created is gone again when a later step fails.

namespace mirn {

/// `name` is what the user called the file; only it decides the kind. `target` is the profile the file was dropped
/// on, or empty for the selected one. Gives the id of the profile that received the content.
Result<std::string> import_pack(const Path& path, std::string_view name, std::uint32_t depth, std::string_view target);

/// A new profile for a pack, appended, selected and saved. A game version that could name another folder is
/// refused before anything changes; a failed save takes the profile out again.
Result<Profile> create_imported_profile(std::string_view display_name, std::string_view mc_version,
                                        std::string_view loader_version);

/// The folder that uploads and nested packs pass through.
Path import_cache_dir();

/// "this pack uses {} - the launcher can only start Fabric packs right now".
Failure only_fabric(std::string_view loader);

}  // namespace mirn
