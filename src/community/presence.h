#pragma once

#include <string>
#include <string_view>

#include "base/result.h"

// The player's online status: a setting that friends see through the backend.

namespace mirn {

/// "ONLINE", "AFK", "DO_NOT_DISTURB" or "OFFLINE": saved with the time of the change, then announced in the
/// background. One post is under way at a time, in the order of the calls; a status chosen meanwhile waits for it, and
/// of those waiting only the last is posted. A post that fails is logged and shown as a toast. Fails with "unknown
/// status", or with the settings writer's error, and then announces nothing. Any thread.
Result<std::string> set_online_status(std::string_view status);

}  // namespace mirn
