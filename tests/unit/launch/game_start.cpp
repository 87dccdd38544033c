#include "launch/game_start.h"

#include "core/files.h"
#include "core/paths.h"
#include "mods/client_mod_supply.h"
#include "mods/mod_files.h"
#include "support/support.h"
#include "support/zip_fixture.h"

namespace mirn {
namespace {

class StartedClientModTest : public TempFolderTest {
 protected:
  // A profile whose mods folder holds the client jar of this version, recorded as the launcher's own.
  static Profile with_client(std::string id, std::string mc, std::string loader, std::string_view version) {
    Profile profile;
    profile.id = std::move(id);
    profile.mc_version = std::move(mc);
    profile.loader = std::move(loader);
    const auto mods = instance_dir(profile.id) / "mods";
    must(write_file(mods / "quarlix-client-x.jar",
                    zip_of({{"fabric.mod.json", fmt::format(R"({{"id":"quarlixclient","version":"{}"}})", version)}})));
    write_managed_mods(mods, {{"quarlix-client", "quarlix-client-x.jar"}});
    return profile;
  }
};

// Without this note the release watcher has no client version to compare, and never tells a player of a release.
TEST_F(StartedClientModTest, AStartedClientGameIsWhatTheReleaseWatcherFollows) {
  set_running_client_mod("", "");
  note_started_client_mod(with_client("fab", "1.21.11", "fabric", "1.4.2"));
  EXPECT_EQ(running_client_mod().game_version, "1.21.11");
  EXPECT_EQ(running_client_mod().client_version, "1.4.2");

  // Loaders and versions without the client mod, and a profile without its jar, leave the record alone.
  note_started_client_mod(with_client("forge", "1.21.11", "forge", "9.9"));
  note_started_client_mod(with_client("old", "1.20.1", "fabric", "9.9"));
  Profile bare;
  bare.id = "bare";
  bare.mc_version = "1.21.11";
  bare.loader = "fabric";
  note_started_client_mod(bare);
  EXPECT_EQ(running_client_mod().client_version, "1.4.2");
}

}  // namespace
}  // namespace mirn
