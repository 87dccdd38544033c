#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "base/json.h"
#include "base/path.h"

// The pictures that the game saves in the screenshots folder of every game folder. Page requests run on their own
// worker threads; nothing is kept between calls.

namespace mirn {

/// "folder/file.png". Fails with "bad screenshot id", "screenshot folder not found" or "this screenshot is gone".
Result<Path> screenshot_path(std::string_view id);

/// "2025-03-14_18.22.05.png" gives "2025-03-14 18:22:05"; other names give "".
std::string screenshot_taken(std::string_view file_name);

/// Every screenshot, newest first.
Json shots_list();
Result<void> open_shot(std::string_view id);
Result<void> reveal_shot(std::string_view id);
Result<void> copy_shot(std::string_view id);
/// To the Recycle Bin.
Result<Json> delete_shot(std::string_view id);
/// The first screenshots folder, else the data folder.
Result<void> open_shots_folder();

/// The picture for the rest of a "/shot/" address, with its content type.
std::optional<std::pair<Path, std::string_view>> shot_file_for_url(std::string_view rest);

}  // namespace mirn
