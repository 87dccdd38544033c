#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/json.h"
#include "base/path.h"
#include "config/config.h"
#include "launch/launch_request.h"

// What the launcher hands to the community's in-game client mod through small files in the instance folder. The
// builders are pure; `write_client_files` and `write_start_action` put them on the disk.

namespace mirn {

/// One of "ONLINE", "AFK", "DO_NOT_DISTURB" and "OFFLINE" as given, anything else "ONLINE".
std::string normalize_online_status(std::string_view status);

/// The Discord switch and the online status, each only when it was ever changed; nothing when neither was.
std::optional<Json> client_sync_value(const Config& config);

/// {name}, trimmed.
Json client_profile_value(std::string_view name);

/// The start action of the request; nothing when it carries none.
std::optional<Json> start_action_value(const LaunchRequest& request, std::int64_t now_ms);

/// A properties file that switches one of the mod's features off, because the launcher has its own console.
std::string console_switch_text(std::string_view title);

/// The files written before every start, whichever route. Failures are ignored: the mod copes without them.
void write_client_files(const Path& instance, const Profile& profile, const Config& config);

/// The switch files of the direct route. Failures are ignored.
void write_console_switches(const Path& instance);

/// Writes `quarlix/launcher-action.json`, or deletes it when the request carries no action.
Result<void> write_start_action(const Path& instance, const LaunchRequest& request);

}  // namespace mirn
