/*
 * Runs a table of made-up windows through match_game_window under both rules, then asks
 * owned_by_game about windows that are not visible. A match needs a visible window whose process
 * is in the game's set, and under kGameClass also a known class name. owned_by_game takes a hidden
 * window too, but still none of a foreign process.
 */
#include "platform/game_window.h"

#include "support/support.h"

namespace mirn::platform {
namespace {

TEST(GameWindowRule, TakesAVisibleWindowOfTheGameTree) {
  const std::set<ProcessId> game = {40, 41};
  const struct {
    DesktopWindow window;
    // The answer under kGameClass, where case counts: GLFW30 passes and glfw30 does not.
    bool by_class;
    bool any_class;
  } cases[] = {
      {{.process = 41, .class_name = "GLFW30", .visible = true}, true, true},
      {{.process = 40, .class_name = "SDL_app", .visible = true}, true, true},
      // Up to 1.12.2 the game has a window of its own library.
      {{.process = 40, .class_name = "LWJGL", .visible = true}, true, true},
      {{.process = 40, .class_name = "SunAwtFrame", .visible = true}, false, true},
      {{.process = 40, .class_name = "glfw30", .visible = true}, false, true},
      {{.process = 40, .class_name = "GLFW30", .visible = false}, false, false},
      {{.process = 7, .class_name = "GLFW30", .visible = true}, false, false},
  };
  for (const auto& [window, by_class, any_class] : cases) {
    EXPECT_EQ(match_game_window(window, game, GameWindowRule::kGameClass), by_class) << window.class_name;
    EXPECT_EQ(match_game_window(window, game, GameWindowRule::kAnyClass), any_class) << window.class_name;
  }
  // An empty set matches nothing, even under kAnyClass, so process 0 cannot pass for a game that
  // is not there.
  EXPECT_FALSE(
      match_game_window({.process = 0, .class_name = "GLFW30", .visible = true}, {}, GameWindowRule::kAnyClass));
  // A minimised game's window is unmapped on X11, and still the game's.
  EXPECT_TRUE(
      owned_by_game({.process = 40, .class_name = "GLFW30", .visible = false}, game, GameWindowRule::kAnyClass));
  EXPECT_FALSE(
      owned_by_game({.process = 7, .class_name = "GLFW30", .visible = false}, game, GameWindowRule::kAnyClass));
}

}  // namespace
}  // namespace mirn::platform
