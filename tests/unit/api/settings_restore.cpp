#include "api/settings_restore.h"

#include "config/builtin.h"
#include "config/settings_changes.h"
#include "config/settings_store.h"
#include "game/registry.h"
#include "hosting/running_servers.h"
#include "support/support.h"

namespace mirn {
namespace {

class SettingsRestore : public TempFolderTest {
 protected:
  SettingsRestore() {
    auto config = default_config();
    config.profiles = {default_profile()};
    HostedServer server;
    server.id = "restore-server";
    server.type = "vanilla";
    config.servers = {server};
    must(replace_config(std::move(config)));
    must(write_file(backup, R"({"kind": "mirn-settings-backup", "config": {"profiles": [{"id": "a"}, {"id": "b"}]}})"));
  }
  ~SettingsRestore() override {
    end_stopped_start("restore-server");
    set_game_state("quarlix", "idle", "");
  }

  static std::size_t stored_servers() { return lock_settings()->servers.size(); }

  const Path backup = folder / "backup.json";
};

// What runs keeps the settings it runs on: the restore waits until the player has stopped it.
TEST_F(SettingsRestore, RefusedWhileAGameOrALocalServerRuns) {
  set_game_state("quarlix", "running", "Minecraft is running");
  EXPECT_EQ(error_of(import_settings_backup(backup)), "close Minecraft first");
  set_game_state("quarlix", "idle", "");

  ASSERT_TRUE(register_starting_server("restore-server"));
  EXPECT_EQ(error_of(import_settings_backup(backup)), "stop your local servers first");
  EXPECT_EQ(stored_servers(), 1) << "the running server keeps its record";
  EXPECT_EQ(lock_settings()->profiles.size(), 1);

  end_stopped_start("restore-server");
  EXPECT_EQ(must(import_settings_backup(backup))["profiles"], 3) << "the backup's two and the built-in one";
  EXPECT_EQ(stored_servers(), 0);
}

}  // namespace
}  // namespace mirn
