#include "app/window_placement.h"

#include <cmath>

#include "core/files.h"
#include "core/paths.h"
#include "core/window_commands.h"

namespace mirn {
namespace {

std::optional<Bounds> bounds_in(const Json& saved) {
  const auto& x = member(saved, "x");
  const auto& y = member(saved, "y");
  const auto& w = member(saved, "w");
  const auto& h = member(saved, "h");
  if (!x.is_number() || !y.is_number() || !w.is_number() || !h.is_number()) return std::nullopt;
  return Bounds{x.get<double>(), y.get<double>(), w.get<double>(), h.get<double>()};
}

bool plausible_size(const Bounds& bounds) {
  return bounds.width >= 1100 && bounds.width <= 8000 && bounds.height >= 680 && bounds.height <= 5000;
}

// The title bar's middle must be reachable: 16 px below the top edge, with 40 px to spare above the bottom.
bool lies_on(const Bounds& bounds, const platform::Monitor& monitor) {
  const double scale = monitor.scale > 0 ? monitor.scale : 1;
  const double left = monitor.bounds.x / scale;
  const double top = monitor.bounds.y / scale;
  const double width = monitor.bounds.width / scale;
  const double height = monitor.bounds.height / scale;
  const double middle = bounds.x + bounds.width / 2;
  const double grip = bounds.y + 16;
  return left <= middle && middle < left + width && top <= grip && grip < top + height - 40;
}

}  // namespace

RestoredPlacement restored_placement(const Json& saved, const std::vector<platform::Monitor>& monitors) {
  RestoredPlacement placement;
  if (!saved.is_object()) return placement;
  placement.maximized = member(saved, "max") == Json(true);
  const auto bounds = bounds_in(saved);
  if (!bounds || !plausible_size(*bounds)) return placement;
  for (const auto& monitor : monitors) {
    if (!lies_on(*bounds, monitor)) continue;
    placement.bounds = bounds;
    placement.scale = monitor.scale > 0 ? monitor.scale : 1;
    break;
  }
  return placement;
}

Json updated_placement(Json saved, bool maximized, const Bounds& bounds) {
  if (!saved.is_object()) saved = Json::object();
  saved["max"] = maximized;
  if (maximized) return saved;
  saved["x"] = bounds.x;
  saved["y"] = bounds.y;
  saved["w"] = bounds.width;
  saved["h"] = bounds.height;
  return saved;
}

Path window_state_path() { return data_dir() / "window.json"; }

void restore_window_placement(platform::Window& window) {
  const auto saved = read_json_file(window_state_path()).value_or(Json());
  const auto placement = restored_placement(saved, platform::list_monitors());
  if (placement.bounds) {
    const auto& bounds = *placement.bounds;
    window.set_client_size({bounds.width, bounds.height});
    window.move_to(static_cast<int>(std::lround(bounds.x * placement.scale)),
                   static_cast<int>(std::lround(bounds.y * placement.scale)));
  } else {
    center_on_monitor(window);
  }
  if (placement.maximized) window.set_maximized(true);
}

void save_window_placement(const platform::Window& window) {
  if (window.is_minimized() || window.is_fullscreen()) return;
  const double scale = window.monitor().scale > 0 ? window.monitor().scale : 1;
  const auto outer = window.outer_bounds();
  const auto client = window.client_size();
  const Bounds bounds{outer.x / scale, outer.y / scale, client.width, client.height};
  const auto saved = read_json_file(window_state_path()).value_or(Json());
  std::ignore = write_file(window_state_path(), to_json_text(updated_placement(saved, window.is_maximized(), bounds)));
}

}  // namespace mirn
