#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/json.h"
#include "base/path.h"

// How the launcher reads the end of a game: a crash or a clean exit, and what the page shows for a crash.

namespace mirn {

/// The end of the log that decides about a crash, and the end that goes into the report.
inline constexpr std::size_t kCrashCheckBytes = 98'304;
inline constexpr std::size_t kReportLogBytes = 64'000;

/// The game's `logs/latest.log`, when this start wrote it: a file last written before `started_ms` (Unix ms) is an
/// earlier run's and counts as missing.
std::optional<Path> game_latest_log(const Path& game_dir, std::int64_t started_ms);

/// The log says that the game stopped on purpose, and shows no crash.
bool log_tail_is_clean(std::string_view tail);

/// A user's stop is never a crash, nor is exit code 0; otherwise the log's tail decides.
bool exit_is_crash(std::int32_t code, const std::optional<std::string>& tail, bool cancelled);

/// The last `kReportLogBytes` of the log for the report, starting at a whole character and without the session that
/// old versions print; nothing when they are not valid UTF-8 or the file cannot be read.
std::optional<std::string> report_log_tail(const Path& log);

/// "Minecraft exit code {}", the game's captured lines (`read_game_log`'s `lines`), then the log's tail.
std::string crash_report_text(std::int32_t code, const Json& lines, const std::optional<std::string>& log_tail);

/// Up to three enabled, unlocked mods of `mods` (`list_pack_mods` entries) whose id or slug the report names.
Json suggest_culprit_mods(std::string_view report, const Json& mods);

/// The `diagnostic` of `gameExit`: the report's diagnostic with `modSuggestions` added.
Json crash_diagnostic(std::string_view report, const Json& mods);

/// The launcher's line about the end.
std::string exit_line(std::int32_t code);

}  // namespace mirn
