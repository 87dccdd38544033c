#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/path.h"

// Where the media of every game folder lie, and the names by which the page addresses them. Any thread; nothing is
// kept between calls.

namespace mirn {

struct GameFolder {
  std::string id;     ///< The instance folder's name, or "_minecraft" for the default Minecraft folder.
  std::string label;  ///< The owning profile's name, else the folder's.
  Path dir;
};

/// Each instance folder in listing order (no links, no files), then the default Minecraft folder, always last.
/// Never fails.
std::vector<GameFolder> game_folders();

/// The same walk for one folder below each game folder: only the entries where `sub` is a folder, with `dir` set to
/// it. The default Minecraft folder's comes last, when it exists.
std::vector<GameFolder> game_sub_folders(FixedName sub);

/// The `dir` of the first entry with exactly this id.
std::optional<Path> find_game_folder(std::string_view id);

/// "c" is the clips folder; every other kind the replays folder.
Path media_dir(const Path& game_dir, std::string_view kind);
Path frames_dir(const Path& game_dir);

/// 1 to 119 bytes of ASCII letters, digits, '-', '_' and '.', without "..".
bool valid_media_name(std::string_view text);

/// A checked media name as a file name with `extension` (with its dot) appended.
FileName media_file(std::string_view name, FixedName extension);

struct MediaLocation {
  Path folder;
  std::string name;

  Path file(FixedName extension) const { return folder / media_file(name, extension); }
};

/// "game/k/name" with k "r" or "c". Fails with "bad replay id" or "replay folder not found".
Result<MediaLocation> resolve_replay_id(std::string_view id);

/// "game/name" into its two parts when both are media names.
std::optional<std::pair<std::string_view, std::string_view>> split_media_id(std::string_view id);

}  // namespace mirn
