#include "launch/warm_up.h"

#include "catalogue/assets.h"
#include "catalogue/version_manifest.h"
#include "config/settings_store.h"
#include "core/files.h"
#include "core/paths.h"
#include "game/registry.h"
#include "platform/machine.h"
#include "support/stand_ins.h"

namespace mirn {
namespace {

class WarmUp : public TempFolderTest {
 protected:
  // The settings are the process's: other tests find them as they were.
  ~WarmUp() override { *lock_settings() = saved; }

  const Config saved = settings_snapshot();

  static void select(std::string mc, std::string loader) {
    Profile profile;
    profile.id = "warm";
    profile.name = "Warm";
    profile.mc_version = std::move(mc);
    profile.loader = std::move(loader);
    auto settings = lock_settings();
    settings->profiles = {profile};
    settings->selected_profile = "warm";
  }

  /// A managed runtime whose console Java writes the archive, or only exits with `code`.
  Path runtime(std::string_view component, bool writes_archive, int code) {
    const auto home = must(runtime_dir().child(component));
    must(create_directories(home / "lib" / "server"));
    const auto java = must((home / "bin").child(platform::game_target().console_java));
    const auto archive = (home / "lib" / "server" / "classes.jsa").text();
    must(write_file(
        java, fmt::format("#!/bin/sh\n{}exit {}\n", writes_archive ? "echo archive > '" + archive + "'\n" : "", code)));
    must(platform::make_executable(java));
    return must((home / "bin").child(platform::game_target().java_executable));
  }
};

TEST_F(WarmUp, MakesTheClassCacheOnceAndRemembersAFailure) {
  if (platform::game_target().os_name == "windows") GTEST_SKIP() << "the stand-in Java is a shell script";
  const struct {
    std::string_view component;
    bool writes_archive;
    int code;
    bool archive;
  } cases[] = {
      {"works", true, 0, true},
      {"exits-badly", true, 1, true},  // an archive left by a failed run still counts as failed
      {"writes-nothing", false, 0, false},
  };
  for (const auto& c : cases) {
    const auto java = runtime(c.component, c.writes_archive, c.code);
    const auto home = java.parent().parent();
    build_java_class_cache(java);
    const bool failed = c.code != 0 || !c.writes_archive;
    EXPECT_EQ(is_file(home / ".mirn-cds-failed"), failed) << c.component;
    if (failed) {
      EXPECT_EQ(must(read_file(home / ".mirn-cds-failed")), "java -Xshare:dump failed");
    }
    EXPECT_EQ(is_file(home / "lib" / "server" / "classes.jsa"), c.archive) << c.component;
  }

  // Neither an archive nor a marker is tried again; deleting the marker allows one more try.
  const auto java = runtime("writes-nothing", true, 0);
  build_java_class_cache(java);
  EXPECT_FALSE(is_file(java.parent().parent() / "lib" / "server" / "classes.jsa"));
  must(remove_file_if_present(java.parent().parent() / ".mirn-cds-failed"));
  build_java_class_cache(java);
  EXPECT_TRUE(is_file(java.parent().parent() / "lib" / "server" / "classes.jsa"));
}

TEST_F(WarmUp, LeavesARuntimeAloneThatTheLauncherDoesNotManage) {
  const auto home = folder / "own java";
  must(create_directories(home / "lib" / "server"));
  const auto java = must((home / "bin").child(platform::game_target().java_executable));
  must(write_file(must((home / "bin").child(platform::game_target().console_java)), "#!/bin/sh\nexit 1\n"));
  build_java_class_cache(java);
  // A runtime folder that is only a prefix of its name is not inside it either.
  const auto lookalike = Path(runtime_dir().text() + "-other") / "x" / "bin" / "java";
  build_java_class_cache(lookalike);
  EXPECT_FALSE(is_file(home / ".mirn-cds-failed"));
  EXPECT_FALSE(path_exists(runtime_dir()));
}

class WarmUpPass : public WarmUp {
 protected:
  void SetUp() override {
    if (StandIns::shared() == nullptr) GTEST_SKIP() << "Node is needed for the stand-in services";
  }
};

TEST_F(WarmUpPass, PreparesTheSelectedProfileAndGivesWayToARunningGame) {
  select("1.20.1", " fabric");
  {
    // Another profile's game with a process stops the pass before the version.
    register_launch("other");
    set_game_state("other", "running", "");
    find_active_game(*lock_game_registry(), "other")->pid = 4242;
  }
  warm_up();
  EXPECT_FALSE(path_exists(versions_dir()));
  set_game_state("other", "idle", "");

  warm_up();
  const auto version = must(load_version_json("1.20.1"));
  EXPECT_TRUE(asset_marker_fresh(version, 86'400));
  EXPECT_TRUE(is_file(runtime_dir() / "java-runtime-gamma" / ".complete"));
  EXPECT_FALSE(entries_of(versions_dir()).size() < 2) << "the Fabric profile";

  // With a Java of the user's own no runtime is installed.
  select("1.6.4", "vanilla");
  lock_settings()->java_path = (folder / "java.exe").text();
  warm_up();
  EXPECT_TRUE(is_file(versions_dir() / "1.6.4" / "1.6.4.json"));
  EXPECT_FALSE(path_exists(runtime_dir() / "jre-legacy"));
}

TEST_F(WarmUpPass, DoesNothingWithoutASelectedProfile) {
  select("1.20.1", "vanilla");
  lock_settings()->selected_profile = "gone";
  warm_up();
  lock_settings()->selected_profile.clear();
  warm_up();
  EXPECT_FALSE(path_exists(data_dir()));
}

}  // namespace
}  // namespace mirn
