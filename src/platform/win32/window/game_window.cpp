#include "platform/game_window.h"

namespace mirn::platform {

WindowHandle find_game_window(const std::set<ProcessId>& processes) { return find_desktop_game_window(processes); }

std::optional<Rect> game_window_area(WindowHandle window) { return window_client_area(window); }

}  // namespace mirn::platform
