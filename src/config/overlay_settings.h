#pragma once

#include <string_view>

#include "base/path.h"
#include "config/config.h"

namespace mirn {

/// "#" and six hexadecimal digits of either case.
bool is_hex_color(std::string_view text);

/// Puts the default in place of each value outside its range; the flags are never touched.
void sanitize_overlay_config(OverlayConfig& overlay);

/// The repaired `overlay` of a settings file, for a process that has no settings store. The defaults when the file,
/// its JSON or the key is missing or unreadable.
OverlayConfig overlay_settings_from_file(const Path& settings_file);

}  // namespace mirn
