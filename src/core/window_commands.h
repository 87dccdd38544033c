#pragma once

#include <cstdint>
#include <string_view>

#include "platform/window.h"

// The page's window buttons, for the main window and the game console's. UI thread only.

namespace mirn {

/// "minimize", "maximize", "fullscreen", "drag", "resize" with an edge 10 to 17, or "close", which sends `Quit`.
/// Any other name does nothing. Failures of the window calls are ignored.
void apply_window_command(platform::Window& window, std::string_view name, std::int64_t number);

/// Sends the page event "window" {maximized, fullscreen} of this window.
void emit_window_state(const platform::Window& window);

/// Moves the window to the middle of its nearest monitor, or to the monitor's corner when it is larger.
void center_on_monitor(platform::Window& window);

}  // namespace mirn
