#include "app/main_window_events.h"
#include "app/process_main.h"
#include "support/support.h"

namespace mirn {
namespace {

TEST(ModeChoice, ByTheFirstArgumentAlone) {
  const struct {
    std::vector<std::string> arguments;
    Mode mode;
  } cases[] = {
      {{"mirn"}, Mode::kLauncher},
      {{}, Mode::kLauncher},
      {{"mirn", "--updater-demo"}, Mode::kUpdaterDemo},
      {{"mirn", "--console", "quarlix", "1700000000000", "42"}, Mode::kConsole},
      {{"mirn", "--updater", "1234"}, Mode::kUpdater},
      {{"mirn", "--overlay"}, Mode::kOverlay},
      {{"mirn", "--Console"}, Mode::kLauncher},
      {{"mirn", "--console=quarlix"}, Mode::kLauncher},
      {{"mirn", "--updater-demo2"}, Mode::kLauncher},
      {{"mirn", "--autostart", "--console"}, Mode::kLauncher},
      {{"mirn", "--renamed"}, Mode::kLauncher},
      {{"mirn", "--no-update"}, Mode::kLauncher},
      {{"mirn", ""}, Mode::kLauncher},
  };
  for (const auto& [arguments, mode] : cases) {
    EXPECT_EQ(choose_mode(arguments), mode) << testing::PrintToString(arguments);
  }
}

TEST(AutostartFlag, AnywhereButOnlyExactly) {
  EXPECT_TRUE(has_autostart_flag({"mirn", "--autostart"}));
  EXPECT_TRUE(has_autostart_flag({"mirn", "--no-update", "x", "--autostart"}));
  EXPECT_TRUE(has_autostart_flag({"--autostart"}));
  EXPECT_FALSE(has_autostart_flag({"mirn", "--autostart=1"}));
  EXPECT_FALSE(has_autostart_flag({"mirn", "--AutoStart"}));
  EXPECT_FALSE(has_autostart_flag({"mirn", " --autostart"}));
}

}  // namespace
}  // namespace mirn
