#include "platform/game_window.h"

#include "platform/headless/driver.h"

namespace mirn::platform {

// The driver says whether the game's window is there. It may hand the question back to the desktop, where a game
// under Wine shows a real window.
WindowHandle find_game_window(const std::set<ProcessId>& processes) {
  if (processes.empty()) return 0;
  Json list = Json::array();
  for (const auto id : processes) list.push_back(id);
  const auto answer = headless::ask_driver("gameWindow", {{"processes", std::move(list)}});
  if (!answer) return 0;
  if (flag_at(*answer, "desktop")) return find_desktop_game_window(processes);
  // A handle that no simulated window of the launcher has.
  constexpr WindowHandle kGameWindow = 0x7000'0000;
  return flag_at(*answer, "found") ? kGameWindow : 0;
}

}  // namespace mirn::platform
