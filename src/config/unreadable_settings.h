#pragma once

#include <optional>
#include <string_view>

#include "base/path.h"
#include "base/result.h"

// A settings file that exists but could not be used still holds the player's profiles. Before the launcher, running
// on defaults, writes over it, the file is copied to a dated sibling.

namespace mirn {

/// Copies `file` and logs where to. When the copy fails, `keep_unreadable_settings_before_save` tries again.
void keep_unreadable_settings(const Path& file);

/// Succeeds when nothing waits to be kept or a copy now exists; else the save must not go on.
Result<void> keep_unreadable_settings_before_save();

/// The copy made since the last call, once: the page tells the player where it is.
std::optional<Path> take_unreadable_settings_copy();

}  // namespace mirn
