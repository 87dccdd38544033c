#pragma once

#include <cstdint>

#include "base/path.h"

// A crash while the game writes its settings can leave a file of zero bytes only, which the mods then fail to read.
// Such a file is moved aside as "{name}.broken", so that the mod writes it new.

namespace mirn {

inline constexpr std::uint64_t kMaxRepairedConfigBytes = 4 * 1024 * 1024;

/// Every file below `folder`, at any depth. Failures are ignored.
void repair_broken_configs(const Path& folder);

/// Moves a file of 1 to 4 MiB of zero bytes aside, replacing an older ".broken" copy, and reports it in the log and
/// on the page. Failures are ignored.
void repair_broken_file(const Path& file);

}  // namespace mirn
