#pragma once

#include "platform/desktop.h"

// While the launcher is in the background it yields the processor, and its page stops animating.

namespace mirn {

struct PowerSaveView {
  bool minimized = false;
  bool game_busy = false;  ///< A game is starting or running.
  platform::WindowHandle foreground = 0;
  platform::WindowHandle main_window = 0;
  bool foreground_is_ours = false;  ///< The sign-in window, a message box or a file dialog of this process.
};

/// Minimised, or behind another program's window while a game starts or runs.
bool should_save_power(const PowerSaveView& view);

/// Thread body for the life of the process: looks twice a second and applies each change.
[[noreturn]] void power_save_loop();

}  // namespace mirn
