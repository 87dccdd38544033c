/*
 * Checks how switching a client module reaches the module files of the profiles. A change is
 * written at once for an idle profile, while for a running game it waits in the pending file until
 * apply_pending_client_modules is called for that profile. The fixture's four profiles show which
 * ones take part, and the tests compare the JSON text, so the order of keys counts too.
 */
#include "mods/client_modules.h"

#include "config/builtin.h"
#include "config/settings_changes.h"
#include "core/paths.h"
#include "game/registry.h"
#include "support/support.h"

namespace mirn {
namespace {

class ClientModulesTest : public TempFolderTest {
 protected:
  ClientModulesTest() {
    auto config = default_config();
    auto builtin = default_profile();
    builtin.last_played = 10;
    auto fabric = default_profile();
    fabric.id = "fabric-pack";
    fabric.locked = false;
    fabric.loader = "fabric";
    fabric.mc_version = "26.2";
    fabric.last_played = 20;
    // capital and plain copy the settings of fabric-pack, including last_played 20. Beyond the id,
    // they differ only in the loader's capital letter and in the vanilla flag, and neither is
    // expected in the list.
    auto capital = fabric;
    capital.id = "capital";
    capital.loader = "Fabric";
    auto plain = fabric;
    plain.id = "plain";
    plain.vanilla = true;
    config.profiles = {builtin, fabric, capital, plain};
    must(replace_config(std::move(config)));
    for (const auto* id : {"quarlix", "fabric-pack"}) must(create_directories(instance_dir(id)));
  }

  static Json file_of(std::string_view id) { return must(read_json_file(client_modules_path(id))); }
};

TEST_F(ClientModulesTest, ProfilesThatTakeTheClientModNewestFirst) {
  EXPECT_EQ(client_mod_profiles(), (std::vector<std::string>{"fabric-pack", "quarlix"}));
}

TEST_F(ClientModulesTest, ChangesEveryIdleProfileAndKeepsForeignKeys) {
  must(write_file(client_modules_path("quarlix"),
                  R"({"own": [1, 2], "enabled": {"ZOOM": false}, "favorites": ["ZOOM", 3, "ZOOM"]})"));
  must(set_client_module("enabled", "ARMOR_HUD", true));
  const auto reply = must(set_client_module("favorite", "ZOOM", true));
  // The foreign key and the 3 survive. Both old ZOOM entries go and one is added at the end, so
  // ["ZOOM", 3, "ZOOM"] becomes [3, "ZOOM"].
  EXPECT_EQ(to_json_text(file_of("quarlix")),
            R"({"own":[1,2],"enabled":{"ZOOM":false,"ARMOR_HUD":true},"favorites":[3,"ZOOM"]})");
  // This profile had no module file, so the file holds nothing but the two changes.
  EXPECT_EQ(to_json_text(file_of("fabric-pack")), R"({"enabled":{"ARMOR_HUD":true},"favorites":["ZOOM"]})");
  EXPECT_EQ(to_json_text(reply), R"({"enabled":{"ARMOR_HUD":true},"favorites":["ZOOM"],"packs":2,"running":false})")
      << "the state of the most recently played profile";
  // A line break right after the opening brace, at index 1, shows that the file is written with
  // indentation.
  EXPECT_EQ(must(read_file(client_modules_path("quarlix"))).find('\n'), 1) << "pretty";

  for (const auto* bad : {"armor_hud", "ARMOR-HUD", ""})
    EXPECT_EQ(error_of(set_client_module("enabled", bad, true)), "Unknown module");
}

TEST_F(ClientModulesTest, RunningGamesWaitAndTheLaterChangeWins) {
  register_launch("fabric-pack");
  // "starting" already counts as running, so changes wait from this point on.
  set_game_state("fabric-pack", "starting", "");
  must(set_client_module("enabled", "ZOOM", true));
  must(set_client_module("enabled", "ZOOM", false));
  must(set_client_module("favorite", "ZOOM", true));
  // The second change of ZOOM's "enabled" replaces the first. The favorite is of another kind and
  // keeps an entry of its own.
  EXPECT_EQ(to_json_text(must(read_json_file(pending_modules_path()))),
            R"({"fabric-pack":[{"kind":"enabled","id":"ZOOM","on":false},{"kind":"favorite","id":"ZOOM","on":true}]})");
  EXPECT_FALSE(path_exists(client_modules_path("fabric-pack")));
  EXPECT_TRUE(flag_at(list_client_modules(), "running"));

  // The game ends; a direct change is newer than the waiting one and must survive the next launch.
  set_game_state("fabric-pack", "idle", "");
  must(set_client_module("enabled", "ZOOM", true));
  must(apply_pending_client_modules("fabric-pack"));
  // The waiting change said false, yet the file says true: the direct change removed it from the
  // queue. The waiting favorite was left alone and is applied.
  EXPECT_EQ(to_json_text(file_of("fabric-pack")), R"({"enabled":{"ZOOM":true},"favorites":["ZOOM"]})");
  EXPECT_EQ(to_json_text(must(read_json_file(pending_modules_path()))), "{}");
}

TEST_F(ClientModulesTest, PendingChangesStayUntilTheyAreWritten) {
  must(write_file(pending_modules_path(),
                  R"({"a": [], "fabric-pack": [{"kind": "enabled", "id": "X", "on": true}], "m": 2, "z": 1})"));
  // The module file's place is taken by a folder, so it cannot be written.
  must(create_directories(client_modules_path("fabric-pack") / "blocked"));
  // The failed write must not cost the change, so its entry is still pending afterwards.
  EXPECT_FALSE(apply_pending_client_modules("fabric-pack"));
  EXPECT_TRUE(must(read_json_file(pending_modules_path())).contains("fabric-pack"));

  must(remove_tree(client_modules_path("fabric-pack")));
  must(apply_pending_client_modules("fabric-pack"));
  // Removing the second of four entries puts the last, z, in its place before m. Values that are
  // not lists are kept as they are.
  EXPECT_EQ(to_json_text(must(read_json_file(pending_modules_path()))), R"({"a":[],"z":1,"m":2})")
      << "the last moved up";
  EXPECT_EQ(to_json_text(file_of("fabric-pack")), R"({"enabled":{"X":true}})");
  // A profile with nothing waiting is a success, not an error.
  must(apply_pending_client_modules("nobody"));
}

}  // namespace
}  // namespace mirn
