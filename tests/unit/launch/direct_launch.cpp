#include <re2/re2.h>

#include "accounts/account_store.h"
#include "accounts/minecraft_session.h"
#include "base/text.h"
#include "core/files.h"
#include "core/paths.h"
#include "game/registry.h"
#include "launch/direct_launch.h"
#include "launch/direct_stages.h"
#include "launch/game_start.h"
#include "launch/stop_game.h"
#include "mods/client_mod_supply.h"
#include "mods/mod_files.h"
#include "support/stand_ins.h"
#include "support/ui_recorder.h"
#include "support/zip_fixture.h"

// The stages of a direct launch up to the Java process, against the stand-in catalogue, in a data folder whose name
// has a blank and a non-ASCII letter. Under Wine the same tests build Windows command lines.

namespace mirn {
namespace {

using testing::Contains;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;

// The hosts that serve files; a warm launch asks none of them.
constexpr std::string_view kFileHosts[] = {"piston-data.mojang.com", "libraries.minecraft.net",
                                           "resources.download.minecraft.net", "maven.fabricmc.net",
                                           "maven.minecraftforge.net"};

struct Launch {
  PreparedGame game;
  GameFiles files;
  std::vector<std::string> arguments;
};

class DirectLaunch : public TempFolderTest {
 protected:
  void SetUp() override {
    services = StandIns::shared();
    if (services == nullptr) GTEST_SKIP() << "Node is needed for the stand-in services";
    // The profile check counts as offline, which keeps a stored token in use.
    services->fault("/minecraft/profile", {{"drop", true}, {"id", "profile check"}});
    forget_cached_accounts();
  }
  void TearDown() override {
    if (!services) return;
    services->command({{"do", "release"}, {"id", "profile check"}});
    services->command({{"do", "offline"}, {"value", false}});
    forget_cached_accounts();
  }

  static void sign_in() {
    const Account ada{.uuid = "2f9c7a41b3e04d0f8a66c1d25e7b9f03",
                      .name = "AdaBuilds",
                      .xuid = "2535400000000001",
                      .access_token = "minecraft-token",
                      .expires_at = now_in_seconds() + 86'400,
                      .refresh_token = "refresh"};
    must(save_accounts({ada.uuid, {ada}}));
    forget_cached_accounts();
  }

  static Profile profile(std::string mc, std::string loader) {
    Profile profile;
    profile.id = "Mein Spiel";
    profile.mc_version = std::move(mc);
    profile.loader = std::move(loader);
    return profile;
  }

  Result<Launch> launch(const Profile& profile) {
    Launch launch{TRY(prepare_game(profile, "")), {}, {}};
    launch.files = TRY(install_game_files(launch.game, platform::game_target()));
    launch.arguments = TRY(game_command_line(profile, launch.game, launch.files, platform::game_target()));
    return launch;
  }

  /// The stages of the `status` events since the last call, each once in the order of its first event.
  std::vector<std::string> stages() {
    std::vector<std::string> seen;
    std::string stage;
    for (const auto& script : recorder.take_scripts()) {
      if (RE2::PartialMatch(script, R"re("type":"status","data":\{"stage":"([^"]*)")re", &stage) &&
          std::ranges::find(seen, stage) == seen.end())
        seen.push_back(stage);
    }
    return seen;
  }

  std::size_t file_requests() {
    std::size_t count = 0;
    for (const auto host : kFileHosts) count += services->requests(host).size();
    return count;
  }

  static std::string argument_after(const std::vector<std::string>& arguments, std::string_view option) {
    const auto found = std::ranges::find(arguments, option);
    return found == arguments.end() || found + 1 == arguments.end() ? "(missing)" : *(found + 1);
  }

  StandIns* services = nullptr;
  UiRecorder recorder;
};

TEST_F(DirectLaunch, WithoutAnAccountEndsBeforeAnyStatusOrFile) {
  recorder.take();
  EXPECT_EQ(error_of(prepare_game(profile("1.21.4", "fabric"), "")), "Microsoft login: not logged in");
  EXPECT_TRUE(stages().empty());
  EXPECT_FALSE(path_exists(versions_dir()));
}

TEST_F(DirectLaunch, EndsWithTheTextOfTheStageThatFailed) {
  sign_in();
  const struct {
    std::string_view mc;
    std::string_view loader;
    std::string_view failing;  ///< An address that answers 503 once.
    std::string_view error;
    bool java_fetched;
  } cases[] = {
      // The Fabric lookup still runs; the launch does not wait for it.
      {"9.99", "fabric", "", "Minecraft 9.99 not found", false},
      {"1.21.1", "vanilla", "java-runtime/2ec0cc96c44e5a76b9c8b7c39df7210883d12871/all.json",
       "java runtime list: https://piston-meta.mojang.com/v1/products/java-runtime/"
       "2ec0cc96c44e5a76b9c8b7c39df7210883d12871/all.json: HTTP 503",
       false},
      // A Fabric failure ends the launch only after the Java stage.
      {"b1.7.3", "fabric", "", "no Fabric loader for b1.7.3", true},
  };
  for (const auto& c : cases) {
    if (!c.failing.empty()) services->fault(c.failing, {{"status", 503}, {"times", 1}});
    EXPECT_EQ(error_of(prepare_game(profile(std::string(c.mc), std::string(c.loader)), "")), c.error) << c.mc;
    EXPECT_EQ(path_exists(runtime_dir()), c.java_fetched) << c.mc;
  }
}

TEST_F(DirectLaunch, AColdFabricLaunchThenAWarmOneThenOneOffline) {
  sign_in();
  const auto& target = platform::game_target();
  const auto fabric = profile("1.21.4", "  Fabric ");
  recorder.take();
  const auto cold = must(launch(fabric));
  EXPECT_THAT(stages(), ElementsAre("Loading Minecraft 1.21.4", "Downloading Java", "Downloading libraries",
                                    "Downloading assets"));

  const auto& game = cold.game;
  EXPECT_EQ(game.launch_version_id, "fabric-loader-0.19.3-1.21.4");
  EXPECT_EQ(game.java, runtime_dir() / "java-runtime-delta" / "bin" / *FileName::check(target.java_executable));
  EXPECT_EQ(game.client_jar, versions_dir() / "1.21.4" / "1.21.4.jar");
  EXPECT_EQ(game.game_jar, game.client_jar);
  EXPECT_TRUE(is_file(game.client_jar));

  // The loader's libraries come first, the game jar last; each is on the disk.
  const auto entries = split(cold.files.class_path, target.class_path_separator);
  ASSERT_GE(entries.size(), 4U);
  EXPECT_THAT(entries.front(), HasSubstr("asm-9.8.jar"));
  EXPECT_EQ(entries.back(), game.client_jar.text());
  for (const auto entry : entries) EXPECT_TRUE(is_file(Path(std::string(entry)))) << entry;
  EXPECT_TRUE(is_file(libraries_dir() / "net" / "fabricmc" / "fabric-loader" / "0.19.3" / "fabric-loader-0.19.3.jar"));

  const auto& arguments = cold.arguments;
  EXPECT_THAT(arguments, Contains("net.fabricmc.loader.impl.launch.knot.KnotClient"));
  EXPECT_THAT(arguments, Contains("-Dfabric.side=client"));
  EXPECT_EQ(argument_after(arguments, "-cp"), cold.files.class_path);
  EXPECT_EQ(argument_after(arguments, "--gameDir"), instance_dir("Mein Spiel").text());
  EXPECT_THAT(argument_after(arguments, "--gameDir"), HasSubstr("mirn tëst "));
  EXPECT_EQ(argument_after(arguments, "--assetsDir"), assets_dir().text());
  EXPECT_EQ(argument_after(arguments, "--assetIndex"), "29");
  EXPECT_EQ(argument_after(arguments, "--version"), "fabric-loader-0.19.3-1.21.4");
  EXPECT_EQ(argument_after(arguments, "--username"), "AdaBuilds");
  EXPECT_EQ(argument_after(arguments, "--accessToken"), "minecraft-token");
  EXPECT_THAT(arguments, Contains("-Djava.library.path=" + cold.files.natives.text()));
  EXPECT_EQ(cold.files.natives, versions_dir() / "fabric-loader-0.19.3-1.21.4" / "natives");

  const auto fetched = file_requests();
  const auto warm = must(launch(fabric));
  EXPECT_EQ(file_requests(), fetched);
  EXPECT_EQ(warm.arguments, arguments);
  EXPECT_THAT(stages(), Contains("Downloading libraries"));

  services->command({{"do", "offline"}, {"value", true}});
  EXPECT_EQ(must(launch(fabric)).arguments, arguments);
}

TEST_F(DirectLaunch, AnOldVersionGetsItsNativesAndLegacyAssets) {
  sign_in();
  recorder.take();
  const auto old = must(launch(profile("1.6.4", "vanilla")));
  EXPECT_THAT(stages(), ElementsAre("Loading Minecraft 1.6.4", "Downloading Java", "Downloading libraries",
                                    "Downloading assets"));
  EXPECT_EQ(old.game.launch_version_id, "1.6.4");
  EXPECT_TRUE(old.game.loader.libraries.empty());
  EXPECT_EQ(old.game.java.parent().parent(), runtime_dir() / "jre-legacy");
  // The native archive is both on the class path and unpacked.
  const auto& target = platform::game_target();
  EXPECT_THAT(old.files.class_path, HasSubstr(fmt::format("lwjgl-platform-2.9.4-{}.jar", target.natives_classifier)));
  EXPECT_TRUE(is_directory(old.files.natives));
  if (target.os_name == "windows") {
    EXPECT_TRUE(is_file(old.files.natives / "lwjgl.dll"));
  }
  EXPECT_EQ(old.files.game_assets, assets_dir() / "virtual" / "legacy");
  EXPECT_FALSE(entries_of(old.files.game_assets).empty());
  EXPECT_THAT(old.arguments, Contains("net.minecraft.client.main.Main"));
  EXPECT_EQ(argument_after(old.arguments, "--assetsDir"), old.files.game_assets.text());

  const auto fetched = file_requests();
  services->command({{"do", "offline"}, {"value", true}});
  EXPECT_EQ(must(launch(profile("1.6.4", "vanilla"))).arguments, old.arguments);
  EXPECT_EQ(file_requests(), fetched);
}

TEST_F(DirectLaunch, ForgeRunsItsInstallerAndPlaysACopyOfTheClientJar) {
  if (platform::game_target().os_name == "windows") GTEST_SKIP() << "the installer needs a real Java";
  sign_in();
  recorder.take();
  const auto forge = must(launch(profile("1.20.1", "forge")));
  EXPECT_THAT(stages(), ElementsAre("Loading Minecraft 1.20.1", "Downloading Java", "Downloading Minecraft 1.20.1",
                                    "Installing the mod loader", "Downloading libraries", "Downloading assets"));
  const auto id = forge.game.launch_version_id;
  EXPECT_EQ(id, "1.20.1-forge-47.4.10");
  EXPECT_EQ(forge.game.game_jar, must(must(versions_dir().child(id)).child(id + ".jar")));
  EXPECT_EQ(must(read_file(forge.game.game_jar)), must(read_file(forge.game.client_jar)));
  EXPECT_TRUE(forge.files.class_path.ends_with(forge.game.game_jar.text()));
  EXPECT_EQ(argument_after(forge.arguments, "--version"), id);

  const auto fetched = file_requests();
  services->command({{"do", "offline"}, {"value", true}});
  EXPECT_EQ(must(launch(profile("1.20.1", "forge"))).arguments, forge.arguments);
  EXPECT_EQ(file_requests(), fetched);
}

TEST_F(DirectLaunch, ALibraryWithoutDigestMustMatchItsRepositorysDigest) {
  sign_in();
  // Only this test plays 1.20.1 with Fabric, so the wrong digest meets no other test.
  services->serve("maven.fabricmc.net", "/net/fabricmc/intermediary/1.20.1/intermediary-1.20.1.jar.sha1",
                  std::string(40, '0'));
  EXPECT_EQ(error_of(launch(profile("1.20.1", "fabric"))),
            "1 downloads failed, first: checksum mismatch for intermediary-1.20.1.jar");
  EXPECT_FALSE(
      path_exists(libraries_dir() / "net" / "fabricmc" / "intermediary" / "1.20.1" / "intermediary-1.20.1.jar"));
}

TEST_F(DirectLaunch, StartsJavaInTheInstanceAndHandsItsOutputToTheWatchers) {
  if (platform::game_target().os_name == "windows") GTEST_SKIP() << "the end-to-end tests play the Windows game";
  sign_in();
  // A version for Java 17, which the stand-in runtime runs here.
  const auto vanilla = profile("1.20.1", "vanilla");
  must(write_file(instance_dir(vanilla.id) / "standin-script.txt", "nowindow token exit:0"));
  register_launch(vanilla.id);
  set_game_state(vanilla.id, "starting", "");
  recorder.take();
  must(launch_direct(vanilla, ""));
  const auto scripts = join(recorder.take_scripts(), "\n");
  EXPECT_THAT(scripts, HasSubstr(R"({"stage":"Starting Minecraft","done":1,"total":1})"));
  EXPECT_THAT(scripts, HasSubstr("Minecraft started (PID "));
  EXPECT_NE(lock_game_registry()->active.at(vanilla.id).pid, 0U);
  EXPECT_EQ(lock_game_registry()->active.at(vanilla.id).mode, "direct");

  ASSERT_TRUE(poll_until([&] { return game_state_is(vanilla.id, "idle"); }, 60s, 20ms));
  const auto copy = must(read_file(logs_dir() / "latest-game-Mein_Spiel.log"));
  EXPECT_THAT(copy, HasSubstr("Setting user: AdaBuilds"));
  EXPECT_THAT(copy, HasSubstr("Stopping!"));
  EXPECT_THAT(copy, Not(HasSubstr("minecraft-token")));
  EXPECT_THAT(to_json_text(read_game_log(vanilla.id)), HasSubstr("[Launcher] game files: "));
}

TEST_F(DirectLaunch, AStopBeforeJavaStartsStartsNothing) {
  sign_in();
  const auto vanilla = profile("1.20.1", "vanilla");
  register_launch(vanilla.id);
  set_game_state(vanilla.id, "starting", "");
  auto ready = must(launch(vanilla));
  must(stop_game(vanilla.id));
  EXPECT_EQ(error_of(start_game(vanilla, ready.game, ready.arguments)), "cancelled");
  EXPECT_EQ(lock_game_registry()->active.at(vanilla.id).pid, 0U);
  EXPECT_FALSE(path_exists(logs_dir() / "latest-game-Mein_Spiel.log"));
  set_game_state(vanilla.id, "idle", "");
}

TEST_F(DirectLaunch, TheJavaOfTheSettingsWinsWhenItIsAFile) {
  VersionJson version;
  version.java_version = JavaVersion{.component = "java-runtime-gamma", .major_version = 17};
  const auto own = folder / "own java" / "bin" / "java.exe";
  must(write_file(own, "MZ"));
  EXPECT_EQ(must(choose_java(own.text(), version)), own);
  EXPECT_FALSE(path_exists(runtime_dir()));

  // A folder or a missing file is passed over for the managed runtime, which is ready here.
  const auto managed = runtime_dir() / "java-runtime-gamma";
  const auto java = managed / "bin" / *FileName::check(platform::game_target().java_executable);
  must(write_file(java, "MZ"));
  must(write_file(managed / ".complete", "java-runtime-gamma"));
  EXPECT_EQ(must(choose_java(own.parent().text(), version)), java);
  EXPECT_EQ(must(choose_java((folder / "missing.exe").text(), version)), java);

  // The command line reads the major version of the user's own Java from its release file.
  PreparedGame game;
  game.base = version;
  game.settings.java_path = own.text();
  game.java = own;
  EXPECT_EQ(game_java_major(game), 17U);
  must(write_file(own.parent().parent() / "release", "JAVA_VERSION=\"21.0.4\"\n"));
  EXPECT_EQ(game_java_major(game), 21U);
  game.java = java;
  EXPECT_EQ(game_java_major(game), 17U);
}

TEST(LibraryTask, AsksTheRepositoryForTheDigestOnlyWhenTheVersionGivesNone) {
  const Path libraries("L");
  const auto file = [&](std::string url, std::string sha1, std::vector<std::string> checksums = {}) {
    return LibraryFile{libraries / "a" / "b-1.jar", std::move(url), std::move(sha1), 5, false, std::move(checksums)};
  };
  struct Case {
    LibraryFile file;
    std::string host;
    std::string url;
    std::string sha1_url;
    std::vector<std::string> checksums;
  };
  const Case cases[] = {
      // Older Forge files list digests of which one must match, so the repository's is not asked for.
      {file("https://maven.test/a/b-1.jar", "", {"c1", "c2"}), "", "https://maven.test/a/b-1.jar", "", {"c1", "c2"}},
      {file("https://maven.test/a/b-1.jar", "ab", {"c1"}), "", "https://maven.test/a/b-1.jar", "", {}},
      {file("https://maven.test/a/b-1.jar", "ab"), "https://libs.test", "https://maven.test/a/b-1.jar", ""},
      {file("https://maven.test/a/b-1.jar", ""), "https://libs.test", "https://maven.test/a/b-1.jar",
       "https://maven.test/a/b-1.jar.sha1"},
      {file("", ""), "https://libs.test/", "https://libs.test/a/b-1.jar", "https://libs.test/a/b-1.jar.sha1"},
      {file("", "ab"), "https://libs.test", "https://libs.test/a/b-1.jar", ""},
      {file("", ""), "", "", ""},
  };
  for (const auto& c : cases) {
    const auto task = library_task(c.file, libraries, c.host);
    EXPECT_EQ(task.url, c.url) << c.file.url << " " << c.host;
    EXPECT_EQ(task.sha1_url, c.sha1_url) << c.file.url << " " << c.host;
    EXPECT_EQ(task.checksums, c.checksums) << c.file.url;
    EXPECT_EQ(task.sha1, c.file.sha1);
    EXPECT_EQ(task.path, c.file.path);
    EXPECT_EQ(task.size, 5);
  }
}

TEST(GameStart, NamesTheGamesLogFileAndTimesItsSteps) {
  EXPECT_EQ(game_log_file_name("quarlix"), "latest-game.log");
  EXPECT_EQ(game_log_file_name("My Pack #2"), "latest-game-My_Pack__2.log");
  EXPECT_EQ(game_log_file_name(""), "latest-game-profile.log");
  EXPECT_EQ(timing_line("game files", 1500ms), "[Launcher] game files: 1500 ms");
  EXPECT_EQ(timing_line("mods", -3ms), "[Launcher] mods: 0 ms");

  EXPECT_FALSE(game_start_instant("never started"));
  record_start_instant("timed");
  const auto first = game_start_instant("timed");
  advance_clock(5ms);
  record_start_instant("timed");
  EXPECT_GT(game_start_instant("timed"), first);
}

class RunningClientModTest : public TempFolderTest {};

// The launch may skip a fresh sync, so the start itself must tell which client the game runs.
TEST_F(RunningClientModTest, TheStartRecordsTheProfilesClientModWhereItCanRun) {
  struct Case {
    std::string loader, mc;
    std::string expected;
  };
  const Case cases[] = {
      {"Fabric", "1.21.11", "3.4.1"},
      {"quilt", "1.21.11", "before"},  // the client mod is a Fabric mod
      {"fabric", "1.20.1", "before"},
      {"forge", "1.21.11", "before"},
  };
  const auto mods = instance_dir("pvp") / "mods";
  must(write_file(mods / "quarlix-client-3_4_1.jar",
                  zip_of({{"fabric.mod.json", R"({"id":"quarlixclient","version":"3.4.1"})"}})));
  write_managed_mods(mods, {{"quarlix-client", "quarlix-client-3_4_1.jar"}});
  for (const auto& c : cases) {
    set_running_client_mod("old", "before");
    Profile profile;
    profile.id = "pvp";
    profile.loader = c.loader;
    profile.mc_version = c.mc;
    note_started_client_mod(profile);
    EXPECT_EQ(running_client_mod().client_version, c.expected) << c.loader << " " << c.mc;
  }

  set_running_client_mod("old", "before");
  Profile bare;
  bare.id = "no mods";
  bare.loader = "fabric";
  bare.mc_version = "1.21.11";
  note_started_client_mod(bare);
  EXPECT_EQ(running_client_mod().client_version, "before");
}

}  // namespace
}  // namespace mirn
