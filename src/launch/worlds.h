#pragma once

#include <cstdint>
#include <string>

#include "base/json.h"
#include "base/path.h"

// A profile's single-player worlds. A world is a folder of `saves` that holds a level.dat file; its contents are
// never read. Any thread may call these.

namespace mirn {

/// `saves` in the profile's instance folder; "unknown profile" for an id that the settings lack.
Result<Path> saves_folder(const std::string& profile_id);

/// The bytes of the files in `folder` and in sub-folders down to six levels below it; links are not followed.
std::uint64_t folder_size(const Path& folder, int depth = 0);

/// The worlds in `saves`, most recently played first: {folder, name, played, icon, bytes}. No folder lists nothing.
Json list_worlds_in(const Path& saves);

Result<Json> list_worlds(const std::string& profile_id);

/// Shows the saves folder, or one world's folder in it. A name that could leave it fails with "bad world name".
Result<void> open_world_folder(const std::string& profile_id, const std::string& world);

}  // namespace mirn
