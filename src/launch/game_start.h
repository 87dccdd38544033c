#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "config/config.h"
#include "launch/game_watchers.h"
#include "platform/clock.h"

// Small services around the start of a game that the launch steps and the watchers share. Any thread.

namespace mirn {

/// Puts "[Launcher] {label}: {ms} ms" into the profile's game log (not the launcher log); 0 ms for a future start.
void log_timing(const std::string& profile, std::string_view label, Instant start);

/// The line of `log_timing`, for the elapsed time given.
std::string timing_line(std::string_view label, Milliseconds elapsed);

/// The launcher's copy of the game's output in the logs folder: latest-game.log for the built-in profile, else
/// latest-game-{sanitised id}.log. Emptied on every start. Nothing when it cannot be created.
std::optional<platform::File> game_log_file(const std::string& profile);
/// Its name, for the same rule.
std::string game_log_file_name(const std::string& profile);

/// Notes that the profile's game starts now, replacing an earlier note.
void record_start_instant(const std::string& profile);
/// The last note for the profile; nothing before its first start.
std::optional<Instant> game_start_instant(const std::string& profile);

/// Hands the client mod version that the profile's game starts with to the release watcher; a profile whose loader
/// cannot run the client mod, or whose mods hold none, changes nothing.
void note_started_client_mod(const Profile& profile);

}  // namespace mirn
