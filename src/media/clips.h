#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/json.h"
#include "base/path.h"

// The clips that the in-game client mod saves in quarlix\clips of every game folder. Page requests run on their own
// worker threads; nothing is kept between calls.

namespace mirn {

struct ClipLocation {
  Path side_file;
  Path folder;
  std::string name;
};

/// "folder/name". Fails with "bad clip id" or "clip folder not found"; no file needs to exist.
Result<ClipLocation> resolve_clip_id(std::string_view id);

Json clips_list();
Result<Json> rename_clip(std::string_view id, std::string_view title);
Result<Json> delete_clip(std::string_view id);
Result<void> play_clip_video(std::string_view id);
Result<void> copy_clip_video(std::string_view id);
/// Converts the exported AVI to MP4 beside it. A failed run leaves no MP4 behind.
Result<Json> convert_clip_to_mp4(std::string_view id);
/// The clip's folder, or with an empty id the first clips folder (the data folder when there is none).
Result<void> open_clips_folder(std::string_view id);

/// The thumbnail for the rest of a "/clip/" address: "folder/name.png".
std::optional<Path> clip_thumbnail_path(std::string_view rest);

}  // namespace mirn
