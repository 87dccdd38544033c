#pragma once

#include <set>

#include "platform/desktop.h"

// Finding the window of a game that the launcher started.

namespace mirn::platform {

enum class GameWindowRule {
  kGameClass,  ///< Windows: the classes of the game's window libraries, "GLFW", "SDL_app" and, up to 1.12.2, "LWJGL".
  kAnyClass,   ///< X11, where the class is whatever the toolkit makes of the program's name.
};

/// This system's rule.
GameWindowRule game_window_rule();

/// A top-level window owned by one of `processes` and allowed by `rule`, shown or not.
bool owned_by_game(const DesktopWindow& window, const std::set<ProcessId>& processes, GameWindowRule rule);

/// `owned_by_game` and visible.
bool match_game_window(const DesktopWindow& window, const std::set<ProcessId>& processes, GameWindowRule rule);

/// The first window of the desktop that `match_game_window` takes under this system's rule; 0 when none.
WindowHandle find_desktop_game_window(const std::set<ProcessId>& processes);

/// Whether the desktop still holds a window that `owned_by_game` takes, also minimised or on another desktop,
/// where X11 unmaps it.
bool desktop_has_game_window(const std::set<ProcessId>& processes);

/// The game's window as the window host sees it: the desktop's, or in the headless host the one that its driver
/// reports. 0 when none. Any thread but the main one.
WindowHandle find_game_window(const std::set<ProcessId>& processes);

/// Whether the game still has a window at all, shown or not: `desktop_has_game_window`, or in the headless host
/// what its driver reports. Any thread but the main one.
bool game_window_exists(const std::set<ProcessId>& processes);

/// The inside of a window that `find_game_window` gave, in screen pixels; nothing when it cannot be read.
std::optional<Rect> game_window_area(WindowHandle window);

}  // namespace mirn::platform
