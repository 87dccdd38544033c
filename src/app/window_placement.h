#pragma once

#include <optional>
#include <vector>

#include "base/json.h"
#include "platform/window.h"

// The main window's place between runs, in window.json. UI thread only.

namespace mirn {

/// In logical pixels: the outer corner and the client area.
struct Bounds {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
};

struct RestoredPlacement {
  std::optional<Bounds> bounds;  ///< Nothing: centre the window.
  double scale = 1;              ///< Of the monitor that the bounds lie on.
  bool maximized = false;
};

/// Bounds count only with a plausible size and when their top middle lies on some monitor, away from its bottom.
/// `max` counts even without them, so a window that was closed maximised opens maximised.
RestoredPlacement restored_placement(const Json& saved, const std::vector<platform::Monitor>& monitors);

/// `saved` with the new values; other keys keep their place. A maximised window keeps the bounds it had before.
Json updated_placement(Json saved, bool maximized, const Bounds& bounds);

Path window_state_path();

/// Places a new, hidden window as window.json says, or centres it.
void restore_window_placement(platform::Window& window);

/// Nothing is written for a minimised or full-screen window; a failed write is ignored.
void save_window_placement(const platform::Window& window);

}  // namespace mirn
