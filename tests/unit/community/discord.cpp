#include "community/discord.h"

#include "support/support.h"

namespace mirn {
namespace {

Profile profile_of(std::string_view name, std::string_view version) {
  Profile profile;
  profile.name = name;
  profile.mc_version = version;
  return profile;
}

TEST(DiscordActivity, FollowsTheSituation) {
  const PresenceFacts base{.launcher_since = 1000, .version = "0.3.123"};
  struct Case {
    std::string_view what;
    PresenceFacts facts;
    std::optional<std::string_view> details;
    std::optional<std::string_view> state;
    std::optional<std::int64_t> start;
  };
  auto with = [&](auto change) {
    auto facts = base;
    change(facts);
    return facts;
  };
  const Case cases[] = {
      {"launcher, chat page", with([](auto& f) { f.page = "chat"; }), "In the launcher", "Chatting with friends", 1000},
      {"starting",
       with([](auto& f) { f.game_state = "starting", f.profile = profile_of("PvP", "1.20.1"), f.game_since = 50; }),
       "Starting Minecraft", "PvP · 1.20.1", 50},
      {"starting, profile deleted", with([](auto& f) { f.game_state = "starting"; }), "Starting Minecraft",
       std::nullopt, 1000},
      {"running",
       with([](auto& f) { f.game_state = "running", f.profile = profile_of("PvP", "1.20.1"), f.game_since = 70; }),
       "Playing PvP", "Minecraft 1.20.1", 70},
      {"running without a start",
       with([](auto& f) { f.game_state = "running", f.profile = profile_of("PvP", "1.20.1"); }), "Playing PvP",
       "Minecraft 1.20.1", std::nullopt},
      {"bedrock with the overlay", with([](auto& f) {
         f.bedrock = {true, 9'000'500}, f.overlay = true;
       }),
       "Playing Minecraft Bedrock", "with the Mirn overlay", 9000},
      {"bedrock", with([](auto& f) {
         f.bedrock = {true, std::nullopt};
       }),
       "Playing Minecraft Bedrock", std::nullopt, std::nullopt},
  };
  for (const auto& item : cases) {
    const auto activity = discord_activity(item.facts);
    ASSERT_TRUE(activity) << item.what;
    EXPECT_EQ(text_at(*activity, "details"), item.details.value_or("")) << item.what;
    EXPECT_EQ(activity->contains("state"), item.state.has_value()) << item.what;
    if (item.state) {
      EXPECT_EQ(text_at(*activity, "state"), *item.state) << item.what;
    }
    EXPECT_EQ(activity->contains("timestamps"), item.start.has_value()) << item.what;
    if (item.start) {
      EXPECT_EQ(integer_at(member(*activity, "timestamps"), "start"), *item.start) << item.what;
    }
    EXPECT_EQ(text_at(member(*activity, "assets"), "large_text"), "Mirn Client 0.3.123");
    EXPECT_FALSE(activity->contains("buttons")) << "no website";
  }

  // Cleared: off, or the community's own version or none while it runs.
  for (const auto& version : {"1.21.11", ""}) {
    EXPECT_FALSE(
        discord_activity(with([&](auto& f) { f.game_state = "running", f.profile = profile_of("Mirn", version); })));
  }
  EXPECT_FALSE(discord_activity(with([](auto& f) { f.game_state = "running"; })));
  EXPECT_FALSE(discord_activity(with([](auto& f) { f.off = true; })));

  // An unknown page has no text, and a website gives the button.
  const auto shop = discord_activity(with([](auto& f) { f.page = "shop", f.website = "https://quarlix.test"; }));
  EXPECT_EQ(text_at(*shop, "state"), "");
  EXPECT_EQ(to_json_text(member(*shop, "buttons")), R"([{"label":"Website","url":"https://quarlix.test"}])");
  EXPECT_FALSE(page_activity_text("shop"));
}

}  // namespace
}  // namespace mirn
