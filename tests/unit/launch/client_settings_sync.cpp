/*
 * Checks how settings changed inside the game return to the launcher. Each test writes the
 * client's file into a profile folder, runs the sync, and then looks at the shared settings and
 * the page events that the recorder caught. A valid difference is taken over, stored and
 * announced, unless the launcher's own change is newer.
 */
#include "launch/client_settings_sync.h"

#include "config/settings_store.h"
#include "core/files.h"
#include "core/paths.h"
#include "platform/clock.h"
#include "support/support.h"
#include "support/ui_recorder.h"

namespace mirn {
namespace {

class ClientSettingsSyncTest : public TempFolderTest {
 protected:
  // The settings outlive a single test, so known values are put back first. Times of 0 let the
  // game's file win, and take() drops events recorded so far.
  ClientSettingsSyncTest() {
    auto settings = lock_settings();
    settings->online_status = "ONLINE";
    settings->status_changed = 0;
    settings->no_discord = false;
    settings->discord_changed = 0;
    recorder.take();
  }

  void game_wrote(std::string_view content) {
    must(write_file(instance_dir("p") / "config" / "quarlixclient.json", content));
  }

  UiRecorder recorder;
};

TEST_F(ClientSettingsSyncTest, TakesWhatThePlayerChangedInTheGame) {
  game_wrote(R"({"onlineStatus": "AFK", "discordRpc": false})");
  sync_client_settings("p");
  const auto settings = settings_snapshot();
  EXPECT_EQ(settings.online_status, "AFK");
  EXPECT_GT(settings.status_changed, 0);
  EXPECT_TRUE(settings.no_discord);
  // Both changes come from one sync and share one time.
  EXPECT_EQ(settings.discord_changed, settings.status_changed);
  // Each changed setting sends its own event, in this order, and discordRpc false arrives as
  // noDiscord true.
  EXPECT_EQ(recorder.take_page_events("settingsChanged"),
            (std::vector<Json>{json(R"({"onlineStatus": "AFK"})"), json(R"({"noDiscord": true})")}));
  EXPECT_EQ(must(read_json_file(config_path()))["onlineStatus"], "AFK");
}

TEST_F(ClientSettingsSyncTest, LeavesTheSettingsWhenTheFileAgreesOrMakesNoSense) {
  // In turn: an unknown status, an agreeing one, wrong types, an array instead of an object, and
  // text that is no JSON.
  for (const auto* content : {R"({"onlineStatus": "away", "discordRpc": true})", R"({"onlineStatus": "ONLINE"})",
                              R"({"onlineStatus": 5, "discordRpc": "no"})", "[1]", "not json"}) {
    game_wrote(content);
    sync_client_settings("p");
    const auto settings = settings_snapshot();
    EXPECT_EQ(settings.online_status, "ONLINE") << content;
    EXPECT_FALSE(settings.no_discord) << content;
    EXPECT_TRUE(recorder.take_page_events("settingsChanged").empty()) << content;
  }
  // A change in the launcher after the game's file wins.
  game_wrote(R"({"onlineStatus": "AFK"})");
  // The lock ends with this statement, so the sync can take it again. The extra 60 seconds put the
  // launcher's change clearly after the file just written.
  lock_settings()->status_changed = unix_time_ms() + 60'000;
  sync_client_settings("p");
  EXPECT_EQ(settings_snapshot().online_status, "ONLINE");
  // A profile without a folder must simply return.
  sync_client_settings("no such profile");
}

}  // namespace
}  // namespace mirn
