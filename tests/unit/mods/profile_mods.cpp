#include "mods/profile_mods.h"

#include "base/encoding.h"
#include "base/lists.h"
#include "config/builtin.h"
#include "config/settings_changes.h"
#include "config/settings_store.h"
#include "core/paths.h"
#include "mods/mod_files.h"
#include "platform/clock.h"
#include "platform/crypto.h"
#include "support/stand_ins.h"
#include "support/zip_fixture.h"

namespace mirn {
namespace {

using testing::ElementsAre;

class ProfileModsTest : public TempFolderTest {
 protected:
  ProfileModsTest() {
    auto config = default_config();
    auto profile = default_profile();
    profile.id = "pack";
    profile.locked = false;
    profile.optional = {"sodium"};
    profile.extra_mods = {"zoomify", "appleskin"};
    profile.disabled_mods = {"appleskin"};
    config.profiles = {default_profile(), profile};
    must(replace_config(std::move(config)));
    must(create_directories(mods));
  }

  void jar(std::string_view name, const Json& metadata = Json::object()) {
    must(write_file(must(mods.child(name)), zip_of({{"fabric.mod.json", to_json_text(metadata)}})));
  }

  static Profile saved() { return *find_profile(settings_snapshot(), "pack"); }

  std::vector<std::string> files() {
    std::vector<std::string> names;
    for (const auto& entry : entries_of(mods)) names.push_back(entry.name);
    return names;
  }

  Path mods = instance_dir("pack") / "mods";
};

TEST_F(ProfileModsTest, PackModsPutRequiredFirstThenNames) {
  jar("b.jar", {{"name", "beta"}});
  jar("A.jar", {{"name", "Alpha"}});
  jar("a.jar.disabled", {{"name", "alpha"}});
  jar("plain.jar.disabled");
  write_managed_mods(mods, {{"fabric-api", "A.jar"}});
  const auto rows = must(list_pack_mods("pack"));
  std::vector<std::string> names;
  for (const auto& row : rows) names.push_back(text_at(row, "name"));
  EXPECT_EQ(names[0], "Alpha");
  EXPECT_TRUE(flag_at(rows[0], "locked"));
  EXPECT_EQ(std::vector<std::string>(names.begin() + 1, names.begin() + 5),
            (std::vector<std::string>{"alpha", "appleskin", "beta", "C2ME"}))
      << "pending recommended mods come in by name too";
  const auto row_of = [&](std::string_view slug) {
    return *std::ranges::find_if(rows, [&](const Json& row) { return text_at(row, "slug") == slug; });
  };
  EXPECT_FALSE(flag_at(row_of("appleskin"), "enabled")) << "a switched-off extra mod without a jar";
  EXPECT_TRUE(flag_at(row_of("sodium"), "pending"));
  EXPECT_FALSE(flag_at(row_of("modmenu"), "enabled"));
  EXPECT_TRUE(std::ranges::any_of(rows, [](const Json& row) { return text_at(row, "name") == "plain"; }));

  EXPECT_EQ(list_installed_mods("pack").size(), 2) << "switched-off jars are not listed";
  EXPECT_TRUE(list_installed_mods("nobody").is_null());
}

TEST_F(ProfileModsTest, SwitchingRenamesOwnJarsAndChangesListsOfWantedOnes) {
  jar("x.jar");
  jar("Y.JAR.DISABLED");
  must(set_mod_enabled("pack", "x.jar", "", false));
  must(set_mod_enabled("pack", "Y.JAR.DISABLED", "", true));
  must(set_mod_enabled("pack", "Y.JAR", "", true));
  EXPECT_THAT(files(), ElementsAre("Y.JAR", "x.jar.disabled"));

  jar("zoomify-1.jar");
  must(set_mod_enabled("pack", "zoomify-1.jar", "zoomify", false));
  EXPECT_EQ(saved().disabled_mods, (std::vector<std::string>{"appleskin", "zoomify"}));
  EXPECT_FALSE(is_file(mods / "zoomify-1.jar")) << "the next sync brings it back when it is on";
  must(set_mod_enabled("pack", "", "sodium", false));
  EXPECT_TRUE(saved().optional.empty());

  EXPECT_EQ(error_of(set_mod_enabled("pack", "", "", true)), "unknown mod");
  EXPECT_EQ(error_of(set_mod_enabled("pack", "c.jar", "quarlix-client", true)), "the Quarlix client needs this mod");
  EXPECT_EQ(error_of(set_mod_enabled("nobody", "x.jar", "", true)), "unknown profile");
}

TEST_F(ProfileModsTest, RemovingTakesTheLastNameOnlyAndForgetsTheMod) {
  jar("x.jar");
  jar("zoomify.jar");
  jar("api.jar");
  must(write_file(instance_dir("pack") / "x.jar", "outside"));
  write_managed_mods(mods, {{"zoomify", "zoomify.jar"}, {"fabric-api", "api.jar"}});
  must(remove_mod("pack", "sub/dir\\x.jar"));
  must(remove_mod("pack", "zoomify.jar"));
  must(remove_mod("pack", "gone.jar"));
  EXPECT_THAT(files(), ElementsAre("api.jar"));
  EXPECT_TRUE(is_file(instance_dir("pack") / "x.jar"));
  EXPECT_EQ(saved().extra_mods, std::vector<std::string>{"appleskin"});
  EXPECT_EQ(read_managed_mods(mods), (ManagedMods{{"fabric-api", "api.jar"}}));

  EXPECT_EQ(error_of(remove_mod("pack", "api.jar")), "the Quarlix client needs this mod");
  EXPECT_THAT(error_of(remove_mod("pack", "..")), testing::StartsWith("unsafe file name"));
}

TEST_F(ProfileModsTest, InstallsComeBackOnAndUpdatesFailWithoutAVersion) {
  NEED_STAND_INS();
  advance_clock(std::chrono::seconds(1201));
  // Switched off before, installed again: on, or the sync would install nothing.
  must(install_project("pack", " AppleSkin ", ""));
  EXPECT_TRUE(saved().disabled_mods.empty());
  EXPECT_TRUE(read_managed_mods(mods).contains("appleskin"));

  EXPECT_THAT(error_of(update_mod("pack", "no-such-mod-at-all")), testing::HasSubstr("HTTP 404"));
  EXPECT_EQ(error_of(install_project("pack", " ", "")), "missing project");
  EXPECT_EQ(error_of(install_project("pack", "x", "plugin")), "unknown project type");

  // A recommended mod installed by version stays in its own list, so switching it off keeps it off.
  const auto version = member(services->command({{"do", "call"},
                                                 {"service", "modrinth"},
                                                 {"method", "addVersion"},
                                                 {"args", {"modmenu", {{"number", "9.9"}}}}}),
                              "result");
  must(install_project_version("pack", "modmenu", text_at(version, "id")));
  EXPECT_TRUE(has_item(saved().optional, "modmenu"));
  EXPECT_FALSE(has_item(saved().extra_mods, "modmenu"));
  EXPECT_EQ(saved().pinned_mods.at("modmenu"), text_at(version, "id"));
  EXPECT_TRUE(is_file(mods / "modmenu-9.9.jar"));
  must(set_mod_enabled("pack", "modmenu-9.9.jar", "modmenu", false));
  EXPECT_FALSE(has_item(saved().optional, "modmenu"));
  EXPECT_FALSE(is_file(mods / "modmenu-9.9.jar"));
  EXPECT_THAT(error_of(install_project_version("pack", "modmenu", "no-such-version")), testing::HasSubstr("HTTP 404"));

  must(install_project("pack", "complementary-reimagined", "shader"));
  EXPECT_EQ(read_project_files(instance_dir("pack") / "shaderpacks").at("complementary-reimagined"),
            "complementary-reimagined-5.0.zip");
}

TEST_F(ProfileModsTest, AModThatCannotBeInstalledLeavesTheProfileAsItWas) {
  NEED_STAND_INS();
  advance_clock(std::chrono::seconds(1201));
  const auto suffix = to_hex(platform::random_bytes(4));
  const auto missing = "missing-" + suffix;
  const auto off = "off-" + suffix;
  const auto wanted = "wanted-" + suffix;
  {
    auto settings = lock_settings();
    auto* pack = find_profile(*settings, "pack");
    pack->extra_mods = {"zoomify", off, wanted};
    pack->disabled_mods = {off};
  }
  const auto extra = [] {
    const auto list = saved().extra_mods;
    return std::set<std::string>(list.begin(), list.end());
  };
  const std::set<std::string> kept{"zoomify", off, wanted, "appleskin"};

  // Wanted before, it stays; so does a mod installed while another one failed.
  EXPECT_EQ(error_of(install_project("pack", "appleskin", "mod")), "could not install: " + wanted);
  EXPECT_EQ(extra(), kept);
  EXPECT_EQ(error_of(install_project("pack", wanted, "mod")), "could not install: " + wanted);
  EXPECT_EQ(extra(), kept);

  // Added by the request, it leaves again; switched off before, it is off again. The reply is the sync's error.
  EXPECT_THAT(error_of(install_project("pack", " Missing-" + suffix, "")),
              testing::AllOf(testing::StartsWith("could not install: "), testing::HasSubstr(missing)));
  EXPECT_THAT(error_of(install_project("pack", off, "mod")), testing::HasSubstr(off));
  EXPECT_EQ(extra(), kept);
  EXPECT_EQ(saved().disabled_mods, std::vector<std::string>{off});

  // A chosen version whose file never comes whole takes its pin along.
  const auto broken = "broken-" + suffix;
  const auto stand_in = [&](std::string_view method, const Json& args) {
    return member(services->command({{"do", "call"}, {"service", "modrinth"}, {"method", method}, {"args", args}}),
                  "result");
  };
  stand_in("addProject", {{{"slug", broken}}});
  const auto version = stand_in("addVersion", {broken, Json::object()});
  services->fault(text_at(member(version, "files")[0], "url"), {{"corrupt", true}});
  EXPECT_THAT(error_of(install_project_version("pack", broken, text_at(version, "id"))), testing::HasSubstr(broken));
  EXPECT_EQ(extra(), kept);
  EXPECT_FALSE(saved().pinned_mods.contains(broken));
}

}  // namespace
}  // namespace mirn
