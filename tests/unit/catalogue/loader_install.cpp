/*
 * Exercises the steps around an installed mod loader: reading loader versions, finding a fitting
 * version file, refusing paths that leave their folder, and preparing and reporting an installer
 * run. The fixture writes version files into versions_dir(), and the searches then choose among
 * them by name, by parent and by whether the file can be used. Fabric versions are compared as
 * numbers, while the Forge and NeoForge searches go by the bytes of the name, so the greatest name
 * need not be the newest build.
 */
#include "catalogue/loader_install.h"

#include "catalogue/loader_installer.h"
#include "catalogue/loader_versions.h"
#include "core/paths.h"
#include "support/support.h"

namespace mirn {
namespace {

constexpr std::string_view kLibrary = R"({"name": "org.ow2.asm:asm:9.7.1", "url": "https://maven.test/"})";

class LoaderInstallTest : public TempFolderTest {
 protected:
  /// versions/{id}/{id}.json with `content`.
  void install(std::string_view id, std::string_view content) {
    must(write_file(must(loader_version_file(versions_dir(), id)), content));
  }

  void install(std::string_view id, std::string_view inherits, std::string_view libraries) {
    // Doubled braces are literal for fmt. The libraries go in unquoted between the brackets, so
    // the argument is JSON text: one or more objects, or nothing for an empty list.
    install(id, fmt::format(R"({{"id": "{}", "inheritsFrom": "{}", "libraries": [{}]}})", id, inherits, libraries));
  }

  static std::string chosen(const std::optional<InstalledLoader>& installed) {
    return installed ? installed->id : "(none)";
  }
};

TEST_F(LoaderInstallTest, ReadsLoaderVersionsAsNumbers) {
  // Dots, "+" and "-" all separate parts, and a part that is no number counts as 0: in
  // "0.17.2+mixin.0.8.7" the "mixin" gives the 0 after the 2.
  const std::pair<std::string_view, std::vector<std::uint64_t>> cases[] = {
      {"0.16.10", {0, 16, 10}}, {"0.17.2+mixin.0.8.7", {0, 17, 2, 0, 0, 8, 7}},
      {"1.0-beta", {1, 0, 0}},  {"", {0}},
      {"2..3", {2, 0, 3}},      {"99999999999999999999.1", {0, 1}},  // too large for 64 bits
  };
  for (const auto& [version, numbers] : cases) EXPECT_EQ(loader_version_numbers(version), numbers) << version;
  // As text "0.16.9" would come after "0.16.10"; as lists 10 beats 9, and a longer list beats its
  // own beginning.
  EXPECT_GT(loader_version_numbers("0.16.10"), loader_version_numbers("0.16.9"));
  EXPECT_GT(loader_version_numbers("0.16.9.1"), loader_version_numbers("0.16.9"));
}

TEST_F(LoaderInstallTest, TakesTheGreatestInstalledFabricLoaderWithoutTheNetwork) {
  install("fabric-loader-0.16.9-1.21.4", "1.21.4", kLibrary);
  install("fabric-loader-0.16.10-1.21.4", "1.21.4", kLibrary);
  install("fabric-loader-0.17.0-1.21.5", "1.21.5", kLibrary);
  install("fabric-loader-1.21.4", "1.21.4", kLibrary);  // no room for a loader version
  // The answer comes from the files above alone, so an empty path and a null pointer are enough.
  // 0.17.0 is greater but made for 1.21.5.
  const auto installed = must(install_loader("Fabric", "1.21.4", Path(), nullptr));
  EXPECT_EQ(chosen(installed), "fabric-loader-0.16.10-1.21.4");
  EXPECT_EQ(installed->json.libraries.size(), 1);

  // A name that is no loader is Fabric too.
  EXPECT_EQ(chosen(must(install_loader("liteloader", "1.21.4", Path(), nullptr))), "fabric-loader-0.16.10-1.21.4");
}

TEST_F(LoaderInstallTest, VanillaInstallsNothingAndTouchesNothing) {
  EXPECT_EQ(must(install_loader(" vanilla ", "1.21.4", Path(), nullptr)), std::nullopt);
  EXPECT_FALSE(path_exists(data_dir()));
}

TEST_F(LoaderInstallTest, FindsTheInstalledVersionByTheBytesOfItsNameAndItsParent) {
  install("neoforge-21.1.9", "1.21.1", kLibrary);
  install("neoforge-21.1.10", "1.21.1", kLibrary);
  install("neoforge-21.4.1", "1.21.4", kLibrary);
  // By bytes this name would win over 21.1.9, but a file that cannot be parsed is passed over.
  install("neoforge-21.1.99", "not json");
  install("1.20.1-forge-47.4.10", "1.20.1", kLibrary);
  install("1.21.1-forge-52.1.0", "1.20.1", "");  // says it is for 1.21.1, but inherits from 1.20.1
  install("my-forge-pack", "1.21.1", R"({"name": "evil:lib:1", "downloads": {"artifact": {"path": "../../x.jar"}}})");

  const auto versions = versions_dir();
  // At the first difference "9" is greater than the "1" of "10", so 21.1.9 wins over 21.1.10.
  EXPECT_EQ(chosen(find_installed_loader_version(versions, "neoforge-", "1.21.1")), "neoforge-21.1.9");
  EXPECT_EQ(chosen(find_installed_loader_version(versions, "-forge-", "1.20.1")), "1.21.1-forge-52.1.0");
  // "my-forge-pack" has the marker and the right parent, but its library path climbs out of the
  // folder, so it does not count.
  EXPECT_EQ(chosen(find_installed_loader_version(versions, "-forge-", "1.21.1")), "(none)");
  EXPECT_EQ(chosen(find_installed_loader_version(versions, "quilt-loader-", "1.21.1")), "(none)");
  EXPECT_EQ(chosen(find_installed_loader_version(folder / "missing", "neoforge-", "1.21.1")), "(none)");
}

TEST_F(LoaderInstallTest, FindsForgeVersionsByTheNamesThatOlderInstallersGaveThem) {
  const auto versions = versions_dir();
  // With no parent only a name that starts with the game version and "-forge" counts.
  install("1.6.4-Forge9.11.1.1345", R"({"id": "1.6.4-Forge9.11.1.1345", "libraries": []})");
  install("pack-forge-1.6.4", R"({"id": "pack-forge-1.6.4", "libraries": []})");
  install("1.6.4-OptiFine", R"({"id": "1.6.4-OptiFine", "libraries": []})");
  EXPECT_EQ(chosen(find_installed_forge_version(versions, "1.6.4")), "1.6.4-Forge9.11.1.1345");
  // "1.6" starts the name too, but ".4" follows it and not "-forge".
  EXPECT_EQ(chosen(find_installed_forge_version(versions, "1.6")), "(none)");

  install("1.8.9-forge1.8.9-11.15.1.1902-1.8.9", "1.8.9", kLibrary);
  install("1.8.9-forge1.8.9-11.15.1.2318-1.8.9", "1.8.9", kLibrary);
  install("1.8.9-forge1.8.9-11.15.1.2400-1.8.9", "1.8", kLibrary);  // of another game version
  EXPECT_EQ(chosen(find_installed_forge_version(versions, "1.8.9")), "1.8.9-forge1.8.9-11.15.1.2318-1.8.9");

  // The newer names keep their rule: a parent, and the one that the name does not tell.
  install("1.12.2-forge-14.23.5.2860", "1.12.2", kLibrary);
  install("1.12.2-forge1.12.2-14.23.5.2847", "1.12.2", kLibrary);
  // Where the names part, "1" is a greater byte than "-", so the build 2847 wins over 2860.
  EXPECT_EQ(chosen(find_installed_forge_version(versions, "1.12.2")), "1.12.2-forge1.12.2-14.23.5.2847");
  install("my-forge-pack", "1.21.1", kLibrary);
  EXPECT_EQ(chosen(find_installed_forge_version(versions, "1.21.1")), "my-forge-pack");
}

TEST_F(LoaderInstallTest, RefusesLoaderVersionsAndLibraryPathsThatLeaveTheirFolder) {
  for (const auto* id : {"../evil", "neoforge-1/../../x", "fabric-loader-C:\\x-1.21", "con", ""}) {
    EXPECT_FALSE(loader_version_file(versions_dir(), id)) << id;
  }

  const auto version_with = [](std::string_view library) {
    return must(parse_version_json_text(fmt::format(R"({{"libraries": [{}]}})", library)));
  };
  // A library without a path of its own, or with an empty one, is judged by the path made from its
  // name, so dots in a name are refused like dots in a path.
  const std::pair<std::string_view, bool> cases[] = {
      {kLibrary, true},
      {R"({"name": "net.neoforged:neoforge:21.1.248:client"})", true},
      {R"({"name": "a:b:1", "downloads": {"artifact": {"path": ""}}})", true},
      {R"({"name": "a:..:..:..:x"})", false},
      {R"({"name": "a:b:1/../../../../x"})", false},
      {R"({"name": "a:b:1", "downloads": {"artifact": {"path": "/etc/x.jar"}}})", false},
      {R"({"name": "a:b:1", "downloads": {"artifact": {"path": "a/../../x.jar"}}})", false},
      {R"({"name": "a:b:1", "natives": {"windows": "natives-windows"},
          "downloads": {"classifiers": {"natives-windows": {"path": "C:/x.dll"}}}})",
       false},
      // Another system's library is never fetched here.
      {R"({"name": "a:b:1", "downloads": {"artifact": {"path": "../x.jar"}}, "rules": [
          {"action": "allow", "os": {"name": "osx"}}]})",
       true},
  };
  for (const auto& [library, safe] : cases) {
    EXPECT_EQ(check_library_paths(version_with(library), platform::kWindowsTarget).has_value(), safe) << library;
  }
}

TEST_F(LoaderInstallTest, TellsTheLastFourLinesOfAFailedInstallerLastFirst) {
  // The error output counts as following the normal output, and the joined lines are then read
  // backwards: "out" comes last. Line ends are dropped, and a byte that is no UTF-8 turns into the
  // replacement character.
  const std::pair<ProcessOutput, std::string_view> cases[] = {
      {{"a\nb\nc\r\nd\ne\n", "", 1}, "e | d | c | b"},
      {{"out", "error one\nerror two\n", 1}, "error two | error one | out"},
      {{"", "", 1}, ""},
      {{"caf\xe9\n", "", 1}, "caf\xef\xbf\xbd"},
  };
  for (const auto& [output, text] : cases) EXPECT_EQ(installer_failure_text(output), text);
}

TEST_F(LoaderInstallTest, RunsInstallersWithTheConsoleJavaBesideTheGamesJava) {
  const auto bin = folder / "bin";
  must(write_file(bin / "javaw.exe", "MZ"));
  // This must run before java.exe is written: without that file the given path comes back
  // unchanged.
  EXPECT_EQ(java_exe_beside(bin / "javaw.exe", platform::kWindowsTarget), bin / "javaw.exe");
  must(write_file(bin / "java.exe", "MZ"));
  EXPECT_EQ(java_exe_beside(bin / "javaw.exe", platform::kWindowsTarget), bin / "java.exe");
  must(create_directories(folder / "other" / "java.exe"));  // a folder is no program
  EXPECT_EQ(java_exe_beside(folder / "other" / "javaw.exe", platform::kWindowsTarget), folder / "other" / "javaw.exe");
}

}  // namespace
}  // namespace mirn
