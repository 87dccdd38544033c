#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/json.h"
#include "base/path.h"

// The in-game client mod's recordings in the replays and clips folders of every game folder. Page requests run on
// their own worker threads; nothing is kept between calls.

namespace mirn {

/// Every replay, newest first.
Json replays_list();
Result<Json> rename_replay(std::string_view id, std::string_view title);
Result<Json> delete_replay(std::string_view id);
Result<void> reveal_replay(std::string_view id);
/// "frames" opens the first frames folder that exists, any other kind the first replays folder.
Result<void> open_replays_folder(std::string_view kind);

/// The thumbnail for the rest of a "/replay/" address: "game/k/name.png".
std::optional<Path> replay_thumbnail_path(std::string_view rest);

}  // namespace mirn
