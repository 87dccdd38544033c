#include "config/overlay_settings.h"

#include <algorithm>

#include "base/text.h"
#include "config/config_json.h"
#include "core/files.h"

namespace mirn {

bool is_hex_color(std::string_view text) {
  return text.size() == 7 && text[0] == '#' && std::all_of(text.begin() + 1, text.end(), is_hex_digit);
}

void sanitize_overlay_config(OverlayConfig& overlay) {
  const OverlayConfig defaults;
  // Written so that NaN fails the test too.
  if (!(overlay.scale >= 0.6 && overlay.scale <= 2.0)) overlay.scale = defaults.scale;
  const std::string_view styles[] = {"dot", "cross", "circle", "plusdot"};
  if (std::ranges::find(styles, overlay.cross_style) == std::end(styles)) overlay.cross_style = defaults.cross_style;
  if (!is_hex_color(overlay.cross_color)) overlay.cross_color = defaults.cross_color;
  if (!is_hex_color(overlay.accent)) overlay.accent = defaults.accent;
  if (overlay.cross_size < 4 || overlay.cross_size > 40) overlay.cross_size = defaults.cross_size;
}

OverlayConfig overlay_settings_from_file(const Path& settings_file) {
  const auto settings =
      read_file(settings_file).and_then([](const std::string& text) { return parse_json(text, DuplicateKeys::kKeep); });
  auto overlay =
      settings ? overlay_from_value(member(*settings, "overlay")).value_or(OverlayConfig()) : OverlayConfig();
  sanitize_overlay_config(overlay);
  return overlay;
}

}  // namespace mirn
