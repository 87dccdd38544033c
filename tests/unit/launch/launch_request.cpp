#include "launch/launch_request.h"

#include "config/builtin.h"
#include "config/settings_changes.h"
#include "game/registry.h"
#include "launch/warm_up.h"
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
    // Also ends a launch that a failing test left prepared, which would refuse the next test's.
    for (const auto* id : {"accept-a", "accept-b"}) {
      set_game_state(id, "idle", "");
      abandon_launch(id);
    }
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

// Work on one profile holds off that profile's launches alone, and the warm-up gives way to it as to a launch.
TEST_F(AcceptLaunch, AProfileHoldRefusesThatProfilesLaunchesOnly) {
  constexpr std::string_view kHeld = "this profile is being changed - try again in a moment";
  const struct {
    const char* held;
    const char* launched;
    std::string_view refusal;
  } cases[] = {{"accept-a", "accept-a", kHeld}, {"accept-a", "accept-b", ""}};
  for (const auto& [held, launched, refusal] : cases) {
    SCOPED_TRACE(fmt::format("hold of {}, launch of {}", held, launched));
    {
      const auto hold = hold_off_launches_of(held);
      ASSERT_TRUE(hold);
      {
        const auto second = hold_off_launches_of(held);
        ASSERT_TRUE(second);
      }
      EXPECT_TRUE(warm_up_gate());
      if (refusal.empty()) {
        must(accept_launch(launched));
        abandon_launch(launched);
      } else {
        EXPECT_EQ(error_of(accept_launch(launched)), refusal) << "while the other hold lives";
        EXPECT_TRUE(game_state_is(launched, "idle"));
      }
    }
    EXPECT_FALSE(launches_held());
    must(accept_launch(launched));
    abandon_launch(launched);
  }
}

// What keeps a profile busy refuses a hold of that profile, and not of another.
TEST_F(AcceptLaunch, AProfilesLaunchOrGameRefusesAHoldOfIt) {
  const struct {
    std::string_view busy;
    void (*begin)();
  } cases[] = {
      {"a launch is prepared", [] { must(accept_launch("accept-a")); }},
      // A failed start turns idle before its launch has ended.
      {"a failed start ends",
       [] {
         must(accept_launch("accept-a"));
         set_game_state("accept-a", "idle", "");
       }},
      {"its game runs", [] { set_game_state("accept-a", "running", "Minecraft is running"); }},
  };
  for (const auto& [busy, begin] : cases) {
    SCOPED_TRACE(busy);
    begin();
    EXPECT_FALSE(hold_off_launches_of("accept-a"));
    EXPECT_TRUE(hold_off_launches_of("accept-b"));
    abandon_launch("accept-a");
    set_game_state("accept-a", "idle", "");
    EXPECT_TRUE(hold_off_launches_of("accept-a")) << "once it has ended";
  }
}

TEST_F(AcceptLaunch, AnEmptyProfileMeansTheSelectedOne) {
  EXPECT_EQ(with_selected_profile({}).profile_id, "accept-b");
  EXPECT_EQ(with_selected_profile({.profile_id = "accept-a"}).profile_id, "accept-a");
}

}  // namespace
}  // namespace mirn
