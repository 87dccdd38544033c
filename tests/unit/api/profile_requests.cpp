#include "api/dispatcher.h"
#include "config/builtin.h"
#include "config/config_json.h"
#include "config/settings_changes.h"
#include "config/settings_store.h"
#include "core/paths.h"
#include "game/registry.h"
#include "launch/launch_request.h"
#include "support/support.h"

namespace mirn {
namespace {

using testing::ElementsAre;

class ProfileRequests : public TempFolderTest {
 protected:
  ProfileRequests() {
    auto config = default_config();
    config.profiles = {default_profile()};
    config.selected_profile = "quarlix";
    must(replace_config(std::move(config)));
  }

  static Reply request(std::string_view method, std::string_view args) {
    return dispatch_request(method, Arguments(json(args)));
  }

  static Config on_disk() { return must(parse_config_json(must(read_file(config_path())))); }

  static std::vector<std::string> ids(const Config& config) {
    std::vector<std::string> ids;
    for (const auto& profile : config.profiles) ids.push_back(profile.id);
    return ids;
  }
};

TEST_F(ProfileRequests, CreateProfileNamesAndNumbersItsIds) {
  EXPECT_EQ(error_of(request("createProfile", R"([" \t "])")), "please enter a name");
  for (int copy = 0; copy < 3; ++copy) must(request("createProfile", R"(["  My Pack!  ", true])"));
  const auto reply = must(request("createProfile", R"(["Ünïcødé names are cut after thirty-two chars"])"));
  EXPECT_EQ(reply["config"]["profiles"].size(), 5) << "the reply is the state";

  const auto saved = on_disk();
  EXPECT_THAT(ids(saved),
              ElementsAre("quarlix", "my_pack_", "my_pack_-2", "my_pack_-3", "_n_c_d__names_are_cut_after_thir"));
  const auto& created = saved.profiles[1];
  EXPECT_EQ(created.name, "My Pack!");
  EXPECT_TRUE(created.vanilla);
  EXPECT_FALSE(created.locked);
  EXPECT_EQ(created.mc_version, "1.21.11");
  EXPECT_EQ(created.optional, default_optional_mods());
  EXPECT_EQ(saved.profiles[4].name, "Ünïcødé names are cut after thir");
  EXPECT_EQ(saved.selected_profile, "quarlix") << "the selection stays";
}

TEST_F(ProfileRequests, CreatePackChecksTheVersionAndTheLoader) {
  for (const auto* version : {"", "1.21/11", "..", ".", "\u00e9", "12345678901234567890123456789012345678901"}) {
    EXPECT_EQ(error_of(create_pack("Pack", version, "fabric", false)), "invalid Minecraft version") << version;
  }
  EXPECT_EQ(error_of(create_pack(" ", "1.21.11", "fabric", false)), "please enter a name");

  must(request("createPack", R"(["Fab", "  1.21.11 ", "", false])"));
  must(request("createPack", R"(["Forge", "1.20.1", " FORGE ", false])"));
  must(request("createPack", R"(["Old", "1.8.9", "fabric", false])"));
  const auto saved = on_disk();
  EXPECT_EQ(saved.selected_profile, "old") << "the new pack is selected";
  const auto* fab = find_profile(saved, "fab");
  EXPECT_EQ(fab->mc_version, "1.21.11");
  EXPECT_EQ(fab->loader, "fabric");
  EXPECT_FALSE(fab->vanilla);
  EXPECT_EQ(fab->optional, default_optional_mods());
  for (const auto* id : {"forge", "old"}) {
    EXPECT_TRUE(find_profile(saved, id)->vanilla) << id;
    EXPECT_TRUE(find_profile(saved, id)->optional.empty()) << id;
  }
  EXPECT_EQ(find_profile(saved, "forge")->loader, "forge");
}

TEST_F(ProfileRequests, DeleteProfile) {
  must(create_profile("One", false));
  must(create_profile("Two", false));
  must(select_profile("one"));
  must(write_file(instance_dir("one") / "options.txt", "x"));

  must(request("deleteProfile", R"(["one"])"));
  EXPECT_EQ(error_of(request("deleteProfile", R"(["one"])")), "unknown profile");
  EXPECT_EQ(error_of(request("deleteProfile", R"(["quarlix"])")), "the Quarlix profile can't be deleted");
  const auto saved = on_disk();
  EXPECT_THAT(ids(saved), ElementsAre("quarlix", "two"));
  EXPECT_EQ(saved.selected_profile, "quarlix");
  EXPECT_TRUE(path_exists(instance_dir("one") / "options.txt")) << "the files stay";

  must(create_directories(config_path().with_suffix(".tmp")));
  EXPECT_THAT(error_of(request("deleteProfile", R"(["quarlix"])")),
              testing::Not(testing::HasSubstr("can't be deleted")))
      << "a failed save wins";
}

// A failed start turns idle a moment before its launch has ended: the profile stays until then.
TEST_F(ProfileRequests, DeleteAndVanillaWaitUntilTheProfilesLaunchHasEnded) {
  must(create_profile("One", false));
  must(accept_launch("one"));
  set_game_state("one", "idle", "");
  EXPECT_EQ(error_of(request("deleteProfile", R"(["one"])")), "stop Minecraft first");
  EXPECT_EQ(error_of(request("setProfileVanilla", R"(["one", true])")), "stop this game first");
  EXPECT_FALSE(find_profile(on_disk(), "one")->vanilla);

  abandon_launch("one");
  must(request("setProfileVanilla", R"(["one", true])"));
  must(request("deleteProfile", R"(["one"])"));
  EXPECT_THAT(ids(on_disk()), ElementsAre("quarlix"));
}

TEST_F(ProfileRequests, MemoryAndOptionalMods) {
  const struct {
    std::string_view args;
    std::int64_t stored;
  } memory[] = {{R"(["quarlix", 3.9])", 3},
                {R"(["quarlix", "4096"])", 0},
                {R"(["quarlix", -5])", -5},
                {R"(["quarlix", 1e300])", INT64_MAX}};
  for (const auto& [args, stored] : memory) {
    must(request("setProfileMemory", args));
    EXPECT_EQ(find_profile(on_disk(), "quarlix")->memory_mb, stored) << args;
  }

  auto config = settings_snapshot();
  find_profile(config, "quarlix")->optional = {"sodium", "lithium", "sodium"};
  must(replace_config(config));
  must(request("setOptionalMod", R"(["quarlix", "sodium", true])"));
  must(request("setOptionalMod", R"(["quarlix", "sodium", true])"));
  EXPECT_THAT(find_profile(on_disk(), "quarlix")->optional, ElementsAre("lithium", "sodium"));
  must(request("setOptionalMod", R"(["quarlix", "sodium", false])"));
  EXPECT_THAT(find_profile(on_disk(), "quarlix")->optional, ElementsAre("lithium"));
  for (const auto* method : {"setOptionalMod", "setProfileMemory"}) {
    EXPECT_EQ(error_of(request(method, R"(["nobody", "x", true])")), "unknown profile") << method;
  }
}

TEST_F(ProfileRequests, FoldersOfUnknownProfilesAreNotOpened) {
  EXPECT_EQ(error_of(request("openFolder", R"(["nobody", "mods"])")), "unknown profile");
  EXPECT_EQ(error_of(request("openGameLogs", R"(["nobody"])")), "no profile");
  auto config = settings_snapshot();
  config.selected_profile = "gone";
  must(replace_config(config));
  EXPECT_EQ(error_of(request("openGameLogs", "[]")), "no profile") << "the selected profile is asked";
  EXPECT_FALSE(path_exists(instance_dir("nobody")));
}

TEST_F(ProfileRequests, GameLogsWithoutAProfileAreTheRunningOrLastGamesFirst) {
  // A game that plays on after its profile was deleted names no profile, so nothing is opened.
  register_launch("gone");
  set_game_state("gone", "starting", "Preparing");
  EXPECT_EQ(error_of(request("openGameLogs", "[]")), "no profile") << "the selected profile exists";
  // Once it has ended, its logs are still the ones asked for.
  set_game_state("gone", "idle", "");
  ASSERT_TRUE(any_game_in_state("idle"));
  EXPECT_EQ(error_of(request("openGameLogs", "[]")), "no profile") << "the last launched profile comes first";
  *lock_game_registry() = GameRegistry{};
}

}  // namespace
}  // namespace mirn
