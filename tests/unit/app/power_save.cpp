#include "app/power_save.h"

#include "support/support.h"

namespace mirn {
namespace {

TEST(PowerSave, SavesWhenMinimisedOrBehindAnotherProgramDuringAGame) {
  constexpr platform::WindowHandle kMain = 10;
  constexpr platform::WindowHandle kGame = 20;
  const struct {
    std::string_view what;
    PowerSaveView view;
    bool saving;
  } cases[] = {
      {"minimised, no game", {.minimized = true, .main_window = kMain}, true},
      {"in front, no game", {.foreground = kMain, .main_window = kMain}, false},
      {"behind another program, no game", {.foreground = kGame, .main_window = kMain}, false},
      {"behind the game", {.game_busy = true, .foreground = kGame, .main_window = kMain}, true},
      {"in front during a game", {.game_busy = true, .foreground = kMain, .main_window = kMain}, false},
      {"behind its own sign-in window",
       {.game_busy = true, .foreground = kGame, .main_window = kMain, .foreground_is_ours = true},
       false},
      {"nothing in front", {.game_busy = true, .foreground = 0, .main_window = kMain}, false},
      {"minimised, nothing in front", {.minimized = true, .game_busy = true, .main_window = kMain}, true},
  };
  for (const auto& [what, view, saving] : cases) EXPECT_EQ(should_save_power(view), saving) << what;
}

}  // namespace
}  // namespace mirn
