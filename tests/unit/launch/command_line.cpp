/*
 * Checks how the complete Java command line of a game start is put together: heap and collector
 * flags, the player's own options, logger protection, the version file's JVM arguments, the main
 * class and the game arguments. A small invented version file serves the detailed cases, where the
 * exact order of arguments is compared. Two further tests run version files from the test data
 * folder through library selection, class path and command line together, always for Windows. The
 * last one starts an installed Java with the generated flags. Tests that need outside files or a
 * Java skip themselves when there are none.
 */
#include "launch/command_line.h"

#include "catalogue/libraries.h"
#include "config/extra.h"
#include "core/version.h"
#include "launch/class_path.h"
#include "platform/subprocess.h"
#include "support/support.h"

#include <filesystem>

namespace mirn {
namespace {

using platform::kWindowsTarget;
using testing::Contains;
using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::HasSubstr;
using testing::IsSupersetOf;
using testing::Not;

VersionJson version_of(std::string_view text) { return must(parse_version_json_text(text)); }

// A game with every input set, for a modern version file without a loader.
struct Fixture {
  Profile profile;
  Config settings;
  // The macOS rule must drop its argument for the Windows target. No client id is ever set, so
  // ${clientid} becomes an empty argument, which a later test uses as a marker.
  VersionJson base = version_of(R"({"id": "1.21", "mainClass": "net.minecraft.client.main.Main",
      "arguments": {"game": ["--username", "${auth_player_name}", "--clientId", "${clientid}"],
                    "jvm": ["-Djava.library.path=${natives_directory}", "-cp", "${classpath}",
                            {"rules": [{"action": "allow", "os": {"name": "osx"}}], "value": "-XstartOnFirstThread"}]}})");
  // Left empty, this means a start without a mod loader.
  VersionJson loader;
  GameArguments game;

  Fixture() {
    settings.memory_mb = 3072;
    game.launch_version_id = "1.21";
    game.player_name = "Steve";
    game.uuid = "0000-1";
    game.access_token = "token";
    game.game_directory = Path("G");
    game.natives_directory = Path("N");
    game.class_path = "a.jar;b.jar";
    game.java_major = 21;
  }

  // The game input holds pointers to members of this same object. Setting them right before the
  // call keeps them correct even if the fixture was copied or moved after its construction.
  std::vector<std::string> build() {
    game.profile = &profile;
    game.settings = &settings;
    game.base = &base;
    game.loader = &loader;
    return build_game_command_line(game, kWindowsTarget);
  }

  void set(std::string_view key, Json value) { set_extra_setting_value(settings, key, std::move(value)); }
};

// Gives the Java part of the command line. If the main class is missing, the whole list comes
// back, so an exact comparison then fails visibly.
std::vector<std::string> until_main_class(const std::vector<std::string>& arguments) {
  const auto main = std::ranges::find(arguments, "net.minecraft.client.main.Main");
  return {arguments.begin(), main};
}

TEST(CommandLine, ChoosesTheHeap) {
  struct Case {
    std::int64_t profile_mb;
    bool automatic;
    std::uint64_t physical_mib;
    std::string_view expected;
  };
  // A size in the profile wins over everything. Otherwise automatic mode picks 4096 for 16000 MiB,
  // and also when the physical memory is unknown (0). With automatic mode off, the 3072 from the
  // fixture's settings is used.
  for (const auto& c : {Case{6144, true, 16000, "-Xmx6144M"}, Case{0, true, 16000, "-Xmx4096M"},
                        Case{0, false, 16000, "-Xmx3072M"}, Case{0, true, 0, "-Xmx4096M"}}) {
    Fixture fixture;
    fixture.profile.memory_mb = c.profile_mb;
    fixture.set("ramAuto", c.automatic);
    // The input is in bytes, while the cases are written in MiB.
    fixture.game.physical_memory = c.physical_mib * 1024 * 1024;
    EXPECT_EQ(fixture.build().front(), c.expected) << c.profile_mb << " " << c.automatic;
  }
}

TEST(CommandLine, ChoosesTheCollectorByPresetJavaAndOwnOptions) {
  const auto archive = "-XX:SharedArchiveFile=" + (Path("G") / ".quarlix-cds.jsa").text();
  // The order is part of the expectation, because the lists are compared element by element.
  const std::vector<std::string> g1_tuning{"-XX:+UnlockExperimentalVMOptions",
                                           "-XX:+ParallelRefProcEnabled",
                                           "-XX:G1NewSizePercent=20",
                                           "-XX:G1ReservePercent=20",
                                           "-XX:-UsePerfData",
                                           "-XX:MaxGCPauseMillis=37",
                                           "-XX:G1HeapRegionSize=8M",
                                           "-XX:G1MixedGCCountTarget=4",
                                           "-XX:G1RSetUpdatingPauseTimePercent=5"};
  const auto with = [](std::vector<std::string> head, const std::vector<std::string>& tail) {
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
  };
  struct Case {
    // ZGC needs a Java that has it, so Java 8 falls back to G1 with its tuning. ZGenerational is
    // passed for 21 but not for 25, where generational mode is the only one left. The shared
    // archive flags appear for 21 and 25 and are missing for 8 and 17.
    std::string_view preset;
    // Own options switch off the launcher's tuning, as the "custom" preset does, leaving the heap
    // limit and a collector. If they name a collector, it replaces G1, since Java refuses to start
    // with two. Text made only of blanks counts as no options, the wide blank U+3000 separates
    // like any other, and placeholders stay as typed.
    std::string jvm_args;
    unsigned java;
    // The start heap is half the maximum in the larger cases, 8192 giving 4096 and 4096 giving
    // 2048. For 2048 and 1536 it equals the maximum.
    std::int64_t heap;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"zgc",
       "",
       21,
       8192,
       {"-Xmx8192M", "-XX:+UseZGC", "-XX:+ZGenerational", "-Xms4096M", "-XX:-UsePerfData",
        "-XX:+AutoCreateSharedArchive", archive}},
      {"zgc",
       "",
       25,
       2048,
       {"-Xmx2048M", "-XX:+UseZGC", "-Xms2048M", "-XX:-UsePerfData", "-XX:+AutoCreateSharedArchive", archive}},
      {"zgc", "", 17, 8192, {"-Xmx8192M", "-XX:+UseZGC", "-Xms4096M", "-XX:-UsePerfData"}},
      {"zgc", "", 8, 1536, with({"-Xmx1536M", "-XX:+UseG1GC", "-Xms1536M"}, g1_tuning)},
      {"", "", 21, 1536,
       with(with({"-Xmx1536M", "-XX:+UseG1GC", "-Xms1536M"}, g1_tuning), {"-XX:+AutoCreateSharedArchive", archive})},
      {"g1", "", 17, 4096, with({"-Xmx4096M", "-XX:+UseG1GC", "-Xms2048M"}, g1_tuning)},
      {"custom", "", 21, 4096, {"-Xmx4096M", "-XX:+UseG1GC"}},
      {"", "  -Dx=${auth_session}   -Dy=1 ", 21, 4096, {"-Xmx4096M", "-XX:+UseG1GC", "-Dx=${auth_session}", "-Dy=1"}},
      {"", " \t ", 17, 4096, with({"-Xmx4096M", "-XX:+UseG1GC", "-Xms2048M"}, g1_tuning)},
      {"", "-Da=1\u3000-Db=2", 17, 4096, {"-Xmx4096M", "-XX:+UseG1GC", "-Da=1", "-Db=2"}},
      {"zgc", "-XX:+UseShenandoahGC", 21, 4096, {"-Xmx4096M", "-XX:+UseShenandoahGC"}},
      {"", "-XX:+UseParallelGC -Xss2M", 21, 4096, {"-Xmx4096M", "-XX:+UseParallelGC", "-Xss2M"}},
  };
  for (const auto& c : cases) {
    Fixture fixture;
    fixture.profile.memory_mb = c.heap;
    // An empty preset leaves the key unset, which tests the default instead of an empty value.
    if (!c.preset.empty()) fixture.set("gcPreset", c.preset);
    fixture.settings.jvm_args = c.jvm_args;
    fixture.game.java_major = c.java;
    // The version file's own JVM arguments follow the launcher's flags in every case, so they are
    // added here once.
    EXPECT_THAT(until_main_class(fixture.build()),
                ElementsAreArray(with(c.expected, {"-Djava.library.path=N", "-cp", "a.jar;b.jar"})))
        << c.preset << " java " << c.java << " [" << c.jvm_args << "]";
  }
}

TEST(CommandLine, ProtectsOldLoggersFromLookups) {
  Fixture fixture;
  // One own option keeps the tuning flags out, so the full list stays short. It also shows that
  // the logger protection is added even when the player has taken over the options.
  fixture.settings.jvm_args = "-Dz=1";
  fixture.game.vulnerable_logger = true;
  fixture.game.logging_configuration = Path("G/log4j.xml");
  EXPECT_THAT(until_main_class(fixture.build()),
              ElementsAre("-Xmx3072M", "-XX:+UseG1GC", "-Dz=1", "-Dlog4j2.formatMsgNoLookups=true",
                          "-Dlog4j.configurationFile=G/log4j.xml", "-Djava.library.path=N", "-cp", "a.jar;b.jar"));

  // The first library has a similar name but is not the logger. Versions from 2.0-beta9 to 2.15.0
  // count as vulnerable and 2.16.0 no longer does. Only log4j-core matters, because the lookup
  // code lives there and not in log4j-api.
  const auto libraries = [](std::string_view version) {
    return std::vector{Library{.name = "com.mojang:logging:1"},
                       Library{.name = fmt::format("org.apache.logging.log4j:log4j-core:{}", version)}};
  };
  EXPECT_TRUE(has_vulnerable_logger(libraries("2.0-beta9")));
  EXPECT_TRUE(has_vulnerable_logger(libraries("2.15.0")));
  EXPECT_FALSE(has_vulnerable_logger(libraries("2.16.0")));
  EXPECT_FALSE(has_vulnerable_logger(libraries("2.25.2")));
  EXPECT_FALSE(has_vulnerable_logger({Library{.name = "org.apache.logging.log4j:log4j-api:2.8.1"}}));
  // The filter drops any message that contains "${"; (?s) lets the dot match line breaks too, so a
  // message of several lines is caught as well.
  EXPECT_THAT(logging_configuration_text(), HasSubstr(R"(regex="(?s).*\$\{.*" onMatch="DENY")"));
}

class LoggingConfiguration : public TempFolderTest {};

TEST_F(LoggingConfiguration, IsWrittenOnceIntoTheDataFolder) {
  const auto file = must(provide_logging_configuration());
  EXPECT_EQ(must(read_file(file)), logging_configuration_text());
  // An existing file is not enough: the second call must return the same path and restore the
  // expected text.
  must(write_file(file, "changed"));
  EXPECT_EQ(must(provide_logging_configuration()), file);
  EXPECT_EQ(must(read_file(file)), logging_configuration_text());
}

TEST(CommandLine, TakesTheLoadersArgumentsAndMainClass) {
  Fixture fixture;
  fixture.loader = version_of(R"({"mainClass": "net.fabricmc.loader.impl.launch.knot.KnotClient",
      "arguments": {"jvm": ["-DFabricMcEmu= net.minecraft.client.main.Main "], "game": ["--extra"]}})");
  const auto arguments = fixture.build();
  // The loader's JVM arguments come after those of the base, its main class takes the place of the
  // base's, and its game arguments go last. The blanks inside -DFabricMcEmu belong to the value
  // and must survive.
  EXPECT_THAT(std::vector(arguments.end() - 9, arguments.end()),
              ElementsAre("-cp", "a.jar;b.jar", "-DFabricMcEmu= net.minecraft.client.main.Main ",
                          "net.fabricmc.loader.impl.launch.knot.KnotClient", "--username", "Steve", "--clientId", "",
                          "--extra"));

  // A legacy text of the loader replaces the game arguments of both.
  fixture.loader = version_of(R"({"minecraftArguments": "--username ${auth_player_name}  --tweakClass ${unknown}x"})");
  const auto legacy = fixture.build();
  // Runs of blanks separate the legacy text without leaving empty arguments, and an unknown
  // placeholder vanishes, so ${unknown}x becomes x.
  EXPECT_THAT(std::vector(legacy.end() - 4, legacy.end()), ElementsAre("--username", "Steve", "--tweakClass", "x"));
}

TEST(CommandLine, AddsTheLaunchersOwnGameOptions) {
  struct Case {
    bool vanilla;
    std::string join;
    Json width, height;
    bool fullscreen;
    std::vector<std::string> expected;
  };
  // A join address is passed only for a vanilla profile, and only if it has no blank and is not
  // too long: 256 characters are refused, 255 are accepted below. Width and height go together, so
  // one bad value such as 639 or 4321 drops both. 1920.0 is refused because it is not stored as an
  // integer.
  const Case cases[] = {
      {true, "play.example.net:25565", Json(), Json(), false, {"--quickPlayMultiplayer", "play.example.net:25565"}},
      {true, "bad host", Json(), Json(), false, {}},
      {true, std::string(256, 'a'), Json(), Json(), false, {}},
      {false, "play.example.net", Json(), Json(), false, {}},
      {false, "", 1920, 1080, true, {"--width", "1920", "--height", "1080", "--fullscreen"}},
      {false, "", 639, 1080, false, {}},
      {false, "", 1920, 4321, false, {}},
      {false, "", 1920.0, 1080, false, {}},
  };
  for (const auto& c : cases) {
    Fixture fixture;
    fixture.profile.vanilla = c.vanilla;
    fixture.game.join = c.join;
    // A null here means that the key is not set at all, which differs from storing a null.
    if (!c.width.is_null()) fixture.set("resW", c.width);
    if (!c.height.is_null()) fixture.set("resH", c.height);
    if (c.fullscreen) fixture.set("fullscreen", true);
    const auto arguments = fixture.build();
    // The fixture's game arguments end with the empty client id.
    const auto options = std::vector(std::ranges::find(arguments, "") + 1, arguments.end());
    EXPECT_THAT(options, ElementsAreArray(c.expected)) << c.join << " " << c.width;
  }
  EXPECT_TRUE(is_safe_join_address(std::string(255, 'a')));
  EXPECT_FALSE(is_safe_join_address("ü.example"));
  EXPECT_FALSE(is_safe_join_address("a/b"));
}

TEST(CommandLine, ExpandsOnlyKnownPlaceholderShapes) {
  // The text is expanded in a single pass: the value of a is "${b}", and it stays that way in the
  // result. A well-formed name without a value becomes empty, while ${a.b}, ${1} and ${} are not
  // names and remain. In "$${b}}" only the middle is replaced, giving "$B}".
  const PlaceholderTable table{{"a", "${b}"}, {"b", "B"}};
  for (const auto& [text, expected] : std::vector<std::pair<std::string_view, std::string_view>>{
           {"${a}-${b}", "${b}-B"}, {"${missing}x", "x"}, {"${a.b} ${1} ${}", "${a.b} ${1} ${}"}, {"$${b}}", "$B}"}}) {
    EXPECT_EQ(expand_placeholders(text, table), expected) << text;
  }
}

TEST(CommandLine, ReadsTheJavaMajorVersion) {
  EXPECT_EQ(java_major_from_release("IMPLEMENTOR=\"x\"\nJAVA_VERSION=\"17.0.15\"\n"), 17U);
  // Old releases start with "1.", so the second number is the major version there.
  EXPECT_EQ(java_major_from_release("JAVA_VERSION=\"1.8.0_392\""), 8U);
  EXPECT_EQ(java_major_from_release("JAVA_VERSION=\"25\"\r\n"), 25U);
  // 0 means unknown, whereas a version file that names no Java falls back to 8 below.
  EXPECT_EQ(java_major_from_release("nothing"), 0U);
  EXPECT_EQ(required_java_major(version_of(R"({"javaVersion": {"majorVersion": 21}})")), 21U);
  EXPECT_EQ(required_java_major(version_of("{}")), 8U);
}

// What a real version file gives on Windows, in a game folder with a blank in its name.
std::vector<std::string> windows_command_line(const VersionJson& version, const std::string& class_path) {
  Profile profile;
  profile.vanilla = true;
  Config settings;
  set_extra_setting_value(settings, "resW", 1920);
  set_extra_setting_value(settings, "resH", 1080);
  const VersionJson loader;
  GameArguments game{.profile = &profile, .settings = &settings, .base = &version, .loader = &loader};
  game.launch_version_id = version.id;
  game.player_name = "Steve";
  game.uuid = "5627dd98-e6be-3c21-b8a8-e92344183641";
  game.xuid = "2535";
  game.access_token = "eyJtoken";
  game.game_directory = Path(R"(C:\Users\Jo Ü\AppData\Roaming\.quarlix-launcher\instances\p)");
  game.assets_root = Path(R"(C:\Data\assets)");
  // Versions with the asset index "pre-1.6" get the folder where assets lie under their readable
  // names; all others get the assets root.
  game.game_assets = version.asset_index && version.asset_index->id == "pre-1.6"
                         ? Path(R"(C:\Data\assets\virtual\legacy)")
                         : game.assets_root;
  game.asset_index = version.asset_index ? version.asset_index->id : "";
  game.natives_directory = Path(R"(C:\Data\natives\x)");
  game.libraries_directory = Path(R"(C:\Data\libraries)");
  game.class_path = class_path;
  game.join = "mc.example.org:25565";
  // Taken from the version file and not fixed, so the flags fit the Java that the version asks
  // for.
  game.java_major = required_java_major(version);
  game.vulnerable_logger = has_vulnerable_logger(version.libraries);
  game.logging_configuration = Path(R"(C:\Data\log4j.xml)");
  return build_game_command_line(game, kWindowsTarget);
}

// Looks at the first occurrence only. A missing option and an option at the very end both give no
// value, so the second case never reads past the list.
std::optional<std::string> after(const std::vector<std::string>& arguments, std::string_view option) {
  const auto found = std::ranges::find(arguments, option);
  if (found == arguments.end() || found + 1 == arguments.end()) return std::nullopt;
  return *(found + 1);
}

TEST(CommandLine, EveryRealVersionGivesACompleteWindowsCommandLine) {
  const auto data = test_data_dir();
  if (!data) GTEST_SKIP() << "no QUARLIX_TEST_DATA";
  // Counts the files so that an empty or wrong folder cannot pass as success: the loop alone would
  // then check nothing.
  std::size_t checked = 0;
  for (const auto& entry : entries_of(*data / "mojang" / "versions")) {
    const auto version = must(parse_version_json(entry.path));
    // Libraries are chosen for Windows whatever system runs the test, which is also why the paths
    // are literal Windows paths.
    const auto files = must(library_files(version.libraries, Path(R"(C:\Data\libraries)"), kWindowsTarget));
    const auto game_jar =
        Path(R"(C:\Data\versions)") / must(FileName::check(version.id)) / must(FileName::check(version.id + ".jar"));
    const auto class_path = class_path_text(files, game_jar, kWindowsTarget);
    const auto arguments = windows_command_line(version, class_path);
    const auto& name = entry.name;

    for (const auto& argument : arguments) {
      EXPECT_THAT(argument, Not(HasSubstr("${"))) << name;
      EXPECT_NE(argument, "-XstartOnFirstThread") << name;
    }
    // Exactly once: a second copy would reach the game as an argument.
    EXPECT_EQ(std::ranges::count(arguments, version.main_class), 1) << name;
    EXPECT_EQ(after(arguments, "-cp"), class_path) << name;
    EXPECT_TRUE(class_path.ends_with(game_jar.text())) << name;
    // The game jar comes after the libraries, so there are as many separators as libraries: two
    // libraries give "a;b;game".
    EXPECT_EQ(std::ranges::count(class_path, ';'), static_cast<std::ptrdiff_t>(files.size())) << name;
    // Only the beginning is compared, because a version file may append a subfolder, as 26.2 does
    // with "/java" in the next test.
    EXPECT_THAT(arguments, Contains(testing::StartsWith("-Djava.library.path=C:\\Data\\natives\\x"))) << name;
    EXPECT_THAT(arguments, Contains("Steve")) << name;
    EXPECT_THAT(arguments, Contains("eyJtoken")) << name;
    // The launcher's own options come last, with the server address before the window size. Both
    // need the inputs set in windows_command_line.
    EXPECT_THAT(std::vector(arguments.end() - 6, arguments.end()),
                ElementsAre("--quickPlayMultiplayer", "mc.example.org:25565", "--width", "1920", "--height", "1080"))
        << name;
    EXPECT_EQ(std::ranges::count(arguments, "-Dlog4j2.formatMsgNoLookups=true"),
              has_vulnerable_logger(version.libraries) ? 1 : 0)
        << name;
    ++checked;
  }
  EXPECT_GT(checked, 30U);
}

TEST(CommandLine, RealVersionsFrom2009To2026) {
  const auto data = test_data_dir();
  if (!data) GTEST_SKIP() << "no QUARLIX_TEST_DATA";
  const std::string game_folder = R"(C:\Users\Jo Ü\AppData\Roaming\.quarlix-launcher\instances\p)";
  struct Case {
    std::string_view id;
    std::string_view main_class;
    std::vector<std::string> pieces;  ///< In this order, not necessarily next to each other.
    bool old_logger;
    std::vector<std::string> class_path_run = {};  ///< Libraries that follow each other on the class path.
  };
  // The real class path is known only inside the loop, which replaces this text with it before
  // searching.
  const std::string kClassPath = "(the class path)";
  // Asks the program for its version, so the expectation follows when that number changes.
  const std::string launcher = fmt::format("-Dminecraft.launcher.version={}", launcher_version());
  // The table spans the different argument styles. Early versions start through launchwrapper and
  // read the virtual legacy assets, while 1.7.10 already uses the assets root with an index. From
  // 1.13.2 on, the version file brings JVM arguments of its own, including ones meant for Windows.
  const Case cases[] = {
      {"rd-132211",
       "com.mojang.rubydung.RubyDung",
       {"-cp", kClassPath, "com.mojang.rubydung.RubyDung", "Steve", "eyJtoken"},
       false},
      {"c0.30_01c",
       "net.minecraft.launchwrapper.Launch",
       {"--gameDir", game_folder, "--assetsDir", R"(C:\Data\assets\virtual\legacy)", "--tweakClass",
        "net.minecraft.launchwrapper.AlphaVanillaTweaker"},
       false},
      {"1.5.2", "net.minecraft.launchwrapper.Launch", {"--assetsDir", R"(C:\Data\assets\virtual\legacy)"}, false},
      {"1.7.10",
       "net.minecraft.client.main.Main",
       {"--version", "1.7.10", "--assetsDir", R"(C:\Data\assets)", "--assetIndex", "1.7.10", "--uuid",
        "5627dd98-e6be-3c21-b8a8-e92344183641", "--userProperties", "{}", "--userType", "msa"},
       true},
      {"1.12.2", "net.minecraft.client.main.Main", {"--assetIndex", "1.12", "--versionType", "release"}, true},
      {"1.13.2",
       "net.minecraft.client.main.Main",
       {"-Dos.name=Windows 10", "-Djava.library.path=C:\\Data\\natives\\x",
        "-Dminecraft.launcher.brand=quarlix-launcher", launcher, "-cp", kClassPath, "net.minecraft.client.main.Main",
        "--assetIndex", "1.13.1"},
       true},
      {"1.21.11",
       "net.minecraft.client.main.Main",
       {"-XX:HeapDumpPath=MojangTricksIntelDriversForPerformance_javaw.exe_minecraft.exe.heapdump",
        "-Djna.tmpdir=C:\\Data\\natives\\x", "--assetIndex", "29", "--clientId", "", "--xuid", "2535",
        "--quickPlayMultiplayer", "mc.example.org:25565", "--width", "1920", "--height", "1080"},
       false,
       {"org/lwjgl/lwjgl/3.3.3/lwjgl-3.3.3.jar", "org/lwjgl/lwjgl/3.3.3/lwjgl-3.3.3-natives-windows.jar",
        "org/slf4j/slf4j-api/2.0.17/slf4j-api-2.0.17.jar"}},
      {"26.2",
       "net.minecraft.client.main.Main",
       {"-XX:+AutoCreateSharedArchive", "--enable-native-access=ALL-UNNAMED",
        "-Djava.library.path=C:\\Data\\natives\\x/java", "-cp", kClassPath, "--assetIndex", "32"},
       false},
  };
  for (const auto& c : cases) {
    const auto version =
        must(parse_version_json(*data / "mojang" / "versions" / must(FileName::check(fmt::format("{}.json", c.id)))));
    const auto files = must(library_files(version.libraries, Path(R"(C:\Data\libraries)"), kWindowsTarget));
    const auto class_path = class_path_text(files, Path(R"(C:\Data\client.jar)"), kWindowsTarget);
    const auto arguments = windows_command_line(version, class_path);
    EXPECT_EQ(version.main_class, c.main_class) << c.id;
    EXPECT_TRUE(class_path.starts_with(R"(C:\Data\libraries)")) << c.id << ": " << class_path;
    EXPECT_TRUE(class_path.ends_with(R"(;C:\Data\client.jar)")) << c.id;
    // Each search begins right after the previous hit. This enforces the order but allows other
    // arguments in between, and a text listed twice would need two hits.
    auto from = arguments.begin();
    for (const auto& piece : c.pieces) {
      const auto wanted = piece == kClassPath ? class_path : piece;
      const auto found = std::find(from, arguments.end(), wanted);
      // Has to stop the test, since the next line would otherwise step past the end of the list.
      ASSERT_NE(found, arguments.end()) << c.id << ": " << wanted << " missing or out of order";
      from = found + 1;
    }
    EXPECT_EQ(std::ranges::count(arguments, "-Dlog4j2.formatMsgNoLookups=true"), c.old_logger ? 1 : 0) << c.id;
    std::vector<std::string> run;
    for (const auto& library : c.class_path_run)
      run.push_back((Path(R"(C:\Data\libraries)") / must(RelativePath::check(library))).text());
    // Joining the paths with the separator and looking for the result as one text proves that the
    // libraries are direct neighbours, not merely in order.
    if (!run.empty()) {
      EXPECT_THAT(class_path, HasSubstr(join(run, ";"))) << c.id;
    }
  }
}

// The flags that the launcher adds must not stop a real Java 17 from starting.
TEST(CommandLine, DefaultAndZgcFlagsStartARealJava) {
  std::optional<Path> java;
  const auto search_path = platform::environment_variable("PATH").value_or("");
  // Splits as on Unix, where ':' separates the folders.
  for (const auto folder : split(search_path, ':')) {
    std::error_code error;
    // Following links matters: /usr/bin/java may lead to a folder such as jvm/x/bin, and the
    // release file is found two levels above the real program. The error code keeps a missing file
    // from throwing.
    const auto found = std::filesystem::canonical(std::filesystem::path(folder) / "java", error);
    // An empty entry would mean the current folder and is passed over. The name is checked after
    // following links, so a link to a wrapper with another name does not count.
    if (!error && !folder.empty() && found.filename() == "java" && std::filesystem::is_regular_file(found)) {
      java = Path(found.string());
      break;
    }
  }
  if (!java) GTEST_SKIP() << "no Java on the search path";
  const auto release = must(read_file(java->parent().parent() / "release"));
  const auto major = java_major_from_release(release);
  ASSERT_GE(major, 8U);
  for (const auto* preset : {"", "zgc"}) {
    Fixture fixture;
    // Tests the first character, so the empty preset leaves the key unset and the default flags
    // are tried.
    if (*preset) fixture.set("gcPreset", preset);
    fixture.game.java_major = major;
    // From 19 on Java writes its class-data archive there.
    fixture.game.game_directory =
        must(platform::temp_directory().child("mirn-cds-" + to_hex(platform::random_bytes(6))));
    must(create_directories(fixture.game.game_directory));
    auto arguments = until_main_class(fixture.build());
    // Cuts the three arguments that come from the version file, the library path, -cp and its
    // value, so only the launcher's flags are left.
    arguments.resize(arguments.size() - 3);  // The class path options.
    // Java checks its options, prints its version to the error stream and exits, so no class path
    // or main class is needed. That is why the error stream is piped.
    arguments.emplace_back("-version");
    auto started = must(platform::spawn({.program = *java, .arguments = arguments, .error = platform::Stream::kPipe}));
    std::string output;
    // The output is read to its end before waiting. In the other order, a child that fills the
    // pipe would block while the test waits for it.
    must(read_chunks(started.error, [&](std::string_view chunk) {
      output += chunk;
      return Result<void>();
    }));
    EXPECT_EQ(started.process->wait(), 0U) << preset << ": " << output;
    EXPECT_THAT(output, Not(HasSubstr("Unrecognized"))) << preset;
    // Java may only warn about an option it no longer supports and still exit with 0, so the exit
    // status alone would not show it.
    EXPECT_THAT(output, Not(HasSubstr("Ignoring option"))) << preset;
    // A failed clean-up is ignored, because it says nothing about the flags.
    std::ignore = remove_tree(fixture.game.game_directory);
  }
}

}  // namespace
}  // namespace mirn
