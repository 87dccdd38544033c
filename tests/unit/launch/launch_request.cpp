#include "launch/launch_request.h"

#include "config/builtin.h"
#include "config/settings_changes.h"
#include "game/registry.h"
#include "support/support.h"

namespace mirn {
namespace {

class AcceptLaunch : public TempFolderTest {
 protected:
  AcceptLaunch() {
    auto config = default_config();
    config.profiles = {default_profile()};
    for (const auto* id : {"accept-a", "accept-b"}) {
      Profile profile;
      profile.id = id;
      config.profiles.push_back(profile);
    }
    config.selected_profile = "accept-b";
    must(replace_config(std::move(config)));
  }
  ~AcceptLaunch() override {
    for (const auto* id : {"accept-a", "accept-b"}) set_game_state(id, "idle", "");
  }
};

TEST_F(AcceptLaunch, OneLaunchAtATimeAndNoneForARunningOrUnknownProfile) {
  constexpr std::string_view kBusy = "a game is already being prepared or this profile is running";
  set_game_state("accept-a", "running", "Minecraft is running");
  EXPECT_EQ(error_of(accept_launch("accept-a")), kBusy);
  EXPECT_EQ(error_of(accept_launch("nobody")), "unknown profile");
  EXPECT_FALSE(launch_in_progress());

  // A game of another profile does not hold a launch back.
  must(accept_launch("accept-b"));
  EXPECT_TRUE(launch_in_progress());
  EXPECT_TRUE(game_state_is("accept-b", "starting"));
  EXPECT_EQ(error_of(accept_launch("nobody")), kBusy);

  abandon_launch("accept-b");
  EXPECT_FALSE(launch_in_progress());
  EXPECT_TRUE(game_state_is("accept-b", "idle"));
  EXPECT_TRUE(game_state_is("accept-a", "running"));
}

// Work on every profile holds launches off: the hold and a launch refuse each other, whichever comes first.
TEST_F(AcceptLaunch, AHoldAndALaunchRefuseEachOther) {
  {
    const auto hold = must(hold_off_launches());
    const auto second = must(hold_off_launches());
    EXPECT_EQ(error_of(accept_launch("accept-a")), "the settings are being restored - try again in a moment");
    EXPECT_FALSE(launch_in_progress());
    EXPECT_TRUE(game_state_is("accept-a", "idle"));
  }
  must(accept_launch("accept-a"));
  EXPECT_EQ(error_of(hold_off_launches()), "close Minecraft first") << "while the launch is prepared";
  abandon_launch("accept-a");

  set_game_state("accept-b", "running", "Minecraft is running");
  EXPECT_EQ(error_of(hold_off_launches()), "close Minecraft first") << "while a game runs";
  set_game_state("accept-b", "idle", "");
  EXPECT_TRUE(hold_off_launches()) << "once the game has ended";
}

TEST_F(AcceptLaunch, AnEmptyProfileMeansTheSelectedOne) {
  EXPECT_EQ(with_selected_profile({}).profile_id, "accept-b");
  EXPECT_EQ(with_selected_profile({.profile_id = "accept-a"}).profile_id, "accept-a");
}

}  // namespace
}  // namespace mirn
