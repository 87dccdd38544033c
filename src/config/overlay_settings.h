#pragma once

#include <string_view>

#include "config/config.h"

namespace mirn {

/// "#" and six hexadecimal digits of either case.
bool is_hex_color(std::string_view text);

/// Puts the default in place of each value outside its range; the flags are never touched.
void sanitize_overlay_config(OverlayConfig& overlay);

}  // namespace mirn
