#pragma once

#include <cstdint>
#include <string>

#include "base/json.h"

namespace mirn {

/// Half the machine's memory in MiB, between 1024 and 8192.
std::int64_t wanted_memory_mb(std::uint64_t total_bytes);

/// The fix button of a diagnosis: "java", "memory" or "verify" for an idle profile. Changes one setting or cache for
/// the next start and replies {en, de}. Fails with "unknown profile", "Stop Minecraft before applying this fix",
/// "This fix requires a manual action", "System memory could not be read" or the settings' save error.
Result<Json> apply_fix(const std::string& code, const std::string& profile_id);

}  // namespace mirn
