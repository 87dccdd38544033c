#pragma once

#include <string>
#include <string_view>

#include "base/result.h"

// The player's online status: a setting that friends see through the backend.

namespace mirn {

/// "ONLINE", "AFK", "DO_NOT_DISTURB" or "OFFLINE": saved with the time of the change, then announced in the
/// background. Fails with "unknown status", or with the settings writer's error, and then announces nothing.
Result<std::string> set_online_status(std::string_view status);

}  // namespace mirn
