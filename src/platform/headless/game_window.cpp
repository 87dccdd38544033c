#include "platform/game_window.h"

#include "base/guarded.h"
#include "platform/headless/driver.h"

namespace mirn::platform {
namespace {

// A handle that no simulated window of the launcher has.
constexpr WindowHandle kGameWindow = 0x7000'0000;

// Where the driver last said that the simulated game window lies.
Guarded<std::optional<Rect>>& simulated_area() {
  static Guarded<std::optional<Rect>> area;
  return area;
}

}  // namespace

// The driver says whether the game's window is there, and may say where. It may hand the question back to the
// desktop, where a game under Wine shows a real window.
WindowHandle find_game_window(const std::set<ProcessId>& processes) {
  if (processes.empty()) return 0;
  Json list = Json::array();
  for (const auto id : processes) list.push_back(id);
  const auto answer = headless::ask_driver("gameWindow", {{"processes", std::move(list)}});
  if (!answer) return 0;
  if (flag_at(*answer, "desktop")) return find_desktop_game_window(processes);
  if (!flag_at(*answer, "found")) return 0;
  if (const auto& area = member(*answer, "area"); area.is_object()) {
    const auto at = [&](std::string_view key) { return static_cast<int>(integer_at(area, key)); };
    *simulated_area().lock() = Rect{at("x"), at("y"), at("width"), at("height")};
  }
  return kGameWindow;
}

bool game_window_exists(const std::set<ProcessId>& processes) { return find_game_window(processes) != 0; }

std::optional<Rect> game_window_area(WindowHandle window) {
  if (window == kGameWindow) return *simulated_area().lock();
  return window_client_area(window);
}

}  // namespace mirn::platform
