#include "platform/game_window.h"

namespace mirn::platform {

WindowHandle find_game_window(const std::set<ProcessId>& processes) { return find_desktop_game_window(processes); }

bool game_window_exists(const std::set<ProcessId>& processes) { return desktop_has_game_window(processes); }

std::optional<Rect> game_window_area(WindowHandle window) { return window_client_area(window); }

}  // namespace mirn::platform
