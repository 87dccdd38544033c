#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"

// The overlay's second thread: every 2 seconds it follows the settings and the layout file, ends the overlay when
// it is switched off or the game has gone, keeps the server status line and turns chat messages and friends coming
// online into notes.

namespace mirn {

struct ServerStatus;

/// "Quarlix · 12 online", or "Quarlix · offline" for any status that is not online.
std::string server_status_line(const ServerStatus& status);

/// What the overlay knows of the chat between two syncs.
struct SyncCursor {
  bool booted = false;  ///< One sync of this process has succeeded.
  std::int64_t after_message = 0;
  std::int64_t after_event = 0;
  std::map<std::string, bool, std::less<>> friends_online;
};

Json sync_request_body(const SyncCursor& cursor);

/// Moves the cursor past `reply` and gives the notes it makes, at most the last 3. The first sync of a process only
/// learns where things stand; messages under `own_name` (in any letter case) make no note.
std::vector<std::string> read_sync_reply(SyncCursor& cursor, const Json& reply, std::string_view own_name);

/// The status thread's body; it ends by closing the overlay window. `settings_modified` is the time of config.json
/// that start-up read.
void overlay_status_loop(std::optional<std::int64_t> settings_modified);

}  // namespace mirn
