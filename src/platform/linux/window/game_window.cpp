/*
 * Passes the search for the game's window on to find_desktop_game_window.
 */
#include "platform/game_window.h"

namespace mirn::platform {

WindowHandle find_game_window(const std::set<ProcessId>& processes) { return find_desktop_game_window(processes); }

}  // namespace mirn::platform
