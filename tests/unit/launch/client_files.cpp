/*
 * Checks the small texts and JSON values that the launcher prepares for the game client, and the
 * choice of the launch route. The functions under test take plain values and return text or JSON,
 * so nothing here touches the disk. Optional results matter: an empty one means that there is
 * nothing to write for this start.
 */
#include "launch/client_files.h"

#include "launch/prepare_launch.h"
#include "support/support.h"

namespace mirn {
namespace {

TEST(ClientFiles, OnlineStatusKeepsOnlyTheFourValuesAsWritten) {
  // The comparison is exact, without trimming or case folding, and anything else falls back to
  // ONLINE.
  for (const auto& [given, kept] : std::to_array<std::pair<std::string_view, std::string_view>>({
           {"ONLINE", "ONLINE"},
           {"AFK", "AFK"},
           {"DO_NOT_DISTURB", "DO_NOT_DISTURB"},
           {"OFFLINE", "OFFLINE"},
           {"online", "ONLINE"},
           {" AFK", "ONLINE"},
           {"away", "ONLINE"},
           {"", "ONLINE"},
       })) {
    EXPECT_EQ(normalize_online_status(given), kept) << given;
  }
}

TEST(ClientFiles, TheSyncFileHoldsOnlyWhatWasEverChanged) {
  struct Case {
    std::int64_t discord_changed;
    std::int64_t status_changed;
    std::optional<std::string_view> written;
  };
  // A time of 0 means never changed and leaves out that setting together with its time; with both
  // at 0 there is no value at all.
  for (const auto& [discord, status, written] : std::to_array<Case>({
           {0, 0, std::nullopt},
           {0, 7, R"({"onlineStatus":"ONLINE","statusChanged":7})"},
           {5, 0, R"({"discordRpc":false,"changed":5})"},
           {5, 7, R"({"discordRpc":false,"changed":5,"onlineStatus":"ONLINE","statusChanged":7})"},
       })) {
    Config config;
    // Both settings differ from what is written: no_discord is stored inverted as discordRpc, and
    // "away" is normalised to ONLINE. They stay the same in all four cases, so only the times
    // decide what appears.
    config.no_discord = true;
    config.online_status = "away";
    config.discord_changed = discord;
    config.status_changed = status;
    const auto sync = client_sync_value(config);
    // This must stop the test on a mismatch, because the comparison below reads the expected text
    // without checking it.
    ASSERT_EQ(sync.has_value(), written.has_value()) << discord << " " << status;
    if (sync) {
      EXPECT_EQ(to_json_text(*sync), *written);
    }
  }
}

TEST(ClientFiles, TheStartActionIsWrittenOnlyWhenTheRequestCarriesOne) {
  // A profile and a mode alone are no action; in the next request the join address is enough, and
  // its unset fields are written as empty texts.
  EXPECT_FALSE(start_action_value({.profile_id = "p", .mode = "official"}, 1));
  const auto action = start_action_value({.join = "play.example:25565"}, 1700000000000);
  ASSERT_TRUE(action);
  EXPECT_EQ(to_json_text(*action),
            R"({"action":"","join":"play.example:25565","queueMode":"","created":1700000000000})");
}

TEST(ClientFiles, TheProfileNameLosesOnlyItsOuterBlanks) {
  EXPECT_EQ(to_json_text(client_profile_value("  My  Wörld \t")), R"({"name":"My  Wörld"})");
}

TEST(ClientFiles, TheSwitchFilesAreTwoCrLfLines) {
  EXPECT_EQ(console_switch_text("Quarlix Console"),
            "#Quarlix Console - turned off by Mirn Client (it has its own console)\r\nautostart=false\r\n");
}

TEST(ClientFiles, TheRequestCanOnlyAskForTheOfficialRoute) {
  struct Case {
    std::string_view mode;
    std::string_view setting;
    bool official;
  };
  // Either side can choose the official route, but a request for "direct" does not undo an
  // official setting. Both texts must match in case.
  for (const auto& [mode, setting, official] : std::to_array<Case>({
           {"", "direct", false},
           {"", "official", true},
           {"official", "direct", true},
           {"direct", "official", true},
           {"Official", "", false},
           {"", "OFFICIAL", false},
       })) {
    Config settings;
    settings.launch_mode = setting;
    EXPECT_EQ(takes_official_route({.mode = std::string(mode)}, settings), official) << mode << " " << setting;
  }
}

}  // namespace
}  // namespace mirn
