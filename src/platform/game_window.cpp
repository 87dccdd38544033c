/*
 * Picks the game's window out of the desktop's list by owning process and, on Windows, also by
 * window class. The platform rule is passed into the matching functions, so both variants can be
 * used on either system.
 */
#include "platform/game_window.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace mirn::platform {

GameWindowRule game_window_rule() {
#ifdef _WIN32
  return GameWindowRule::kGameClass;
#else
  return GameWindowRule::kAnyClass;
#endif
}

// Ignores visibility, so desktop_has_game_window also finds a hidden window, whereas
// find_desktop_game_window skips it.
bool owned_by_game(const DesktopWindow& window, const std::set<ProcessId>& processes, GameWindowRule rule) {
  if (!processes.contains(window.process)) return false;
  if (rule == GameWindowRule::kAnyClass) return true;
  constexpr std::array<std::string_view, 3> kClasses = {"GLFW", "SDL_app", "LWJGL"};
  const std::string_view name = window.class_name;
  for (const auto prefix : kClasses) {
    // Only the beginning has to match, case included: "GLFW30" passes through "GLFW".
    if (name.starts_with(prefix)) return true;
  }
  return false;
}

bool match_game_window(const DesktopWindow& window, const std::set<ProcessId>& processes, GameWindowRule rule) {
  return window.visible && owned_by_game(window, processes, rule);
}

bool desktop_has_game_window(const std::set<ProcessId>& processes) {
  if (processes.empty()) return false;
  const auto rule = game_window_rule();
  return std::ranges::any_of(list_desktop_windows(),
                             [&](const DesktopWindow& window) { return owned_by_game(window, processes, rule); });
}

WindowHandle find_desktop_game_window(const std::set<ProcessId>& processes) {
  // No process could match an empty set, so the windows are not listed at all.
  if (processes.empty()) return 0;
  const auto rule = game_window_rule();
  for (const auto& window : list_desktop_windows()) {
    // The first match in the system's listing order wins when the game has several visible
    // windows.
    if (match_game_window(window, processes, rule)) return window.handle;
  }
  return 0;
}

}  // namespace mirn::platform
