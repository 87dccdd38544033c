#pragma once

#include <set>
#include <string>

// Tells the page of new recordings and videos in the game folders' media folders. It only looks; it changes nothing.

namespace mirn {

/// "game/file" for every ".zclip" and ".mp4" entry of the replays, clips and frames folders. Never fails.
std::set<std::string> media_fingerprint();

/// The page event `replays` {replays, frames} for what `now` holds and `before` does not; false when nothing is new.
bool report_new_media(const std::set<std::string>& before, const std::set<std::string>& now);

/// The housekeeping thread's body: a look every 4 seconds, for as long as the process runs.
[[noreturn]] void watch_media_folders();

}  // namespace mirn
