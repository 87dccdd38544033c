#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "base/json.h"
#include "base/path.h"
#include "media/media_folders.h"

// Frames: the finished videos in mirn\frames of every game folder, with their side file and cover. Page requests run
// on their own worker threads and take no lock.

namespace mirn {

/// "game/name" to the frames folder and the name. Fails with "bad frame id" or "frame folder not found"; no file
/// needs to exist.
Result<MediaLocation> frame_file_path(std::string_view id);

Json frames_list();
Result<Json> rename_frame(std::string_view id, std::string_view title);
Result<Json> delete_frame(std::string_view id);
Result<void> reveal_frame(std::string_view id);

/// The file for the rest of a "/frame/" address ("game/name.mp4" or "game/name.jpg") with its content type.
std::optional<std::pair<Path, std::string_view>> frame_media_path(std::string_view rest);

}  // namespace mirn
