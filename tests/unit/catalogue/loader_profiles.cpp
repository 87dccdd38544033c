/*
 * Takes the version files of real loaders through the steps of a launch on Windows: parse, check
 * the library paths, find the installed version, merge its libraries with the game's, and list the
 * files to load. Each step feeds the next, so a profile's inherits_from picks both the version
 * that the scan looks for and the game file to merge with. Without the test data the tests are
 * skipped.
 */
#include "base/text.h"
#include "catalogue/libraries.h"
#include "catalogue/loader_install.h"
#include "catalogue/loader_versions.h"
#include "core/paths.h"
#include "support/support.h"

namespace mirn {
namespace {

// The version files that the real loaders leave behind, as the launch meets them on Windows.

struct RealProfile {
  const char* file;  ///< Below the test data.
  // Part of the version id that the scan searches for, such as "-forge-" in the middle or
  // "neoforge-" at the start.
  const char* marker;
};

constexpr RealProfile kProfiles[] = {
    {"fabric/profile-fabric-loader-0.16.10-1.21.4.json", "fabric-loader-"},
    {"forge/installers/1.12.2-14.23.5.2860/version.json", "-forge-"},
    {"forge/installers/1.20.1-47.4.10/version.json", "-forge-"},
    {"forge/installers/1.21.1-52.1.0/version.json", "-forge-"},
    {"neoforge/installers/21.1.248/version.json", "neoforge-"},
};

class LoaderProfilesTest : public TempFolderTest {};

TEST_F(LoaderProfilesTest, EveryRealProfileIsFoundAndGivesItsLibrariesForWindows) {
  const auto data = test_data_dir();
  if (!data) GTEST_SKIP() << "QUARLIX_TEST_DATA is not set";

  const auto libraries = libraries_dir();
  for (const auto& [file, marker] : kProfiles) {
    SCOPED_TRACE(file);
    const auto profile = must(parse_version_json(must(data->descendant(file))));
    // An empty list would let the loops over the profile's libraries pass without checking
    // anything.
    ASSERT_FALSE(profile.libraries.empty());
    EXPECT_TRUE(check_library_paths(profile, platform::kWindowsTarget));

    // Installed as the loader would leave it, it is the one that the scan finds for its game version.
    must(copy_file(must(data->descendant(file)), must(loader_version_file(versions_dir(), profile.id))));
    // Earlier profiles stay installed, so the marker and the parent have to tell this one from
    // them.
    const auto found = find_installed_loader_version(versions_dir(), marker, profile.inherits_from);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->id, profile.id);

    // Over the game version that it inherits from, the loader's copy of a library wins and Windows's natives come.
    const auto game =
        must(parse_version_json(must(data->descendant(fmt::format("mojang/versions/{}.json", profile.inherits_from)))));
    // The loader's libraries go first and the game's second; the loop below expects the first list
    // to win where both have the same key.
    const auto merged = merge_libraries(profile.libraries, game.libraries);
    std::map<std::string, std::string> own;
    for (const auto& library : profile.libraries) own[library_key(library.name)] = library.name;
    for (const auto& library : merged) {
      const auto key = library_key(library.name);
      if (own.contains(key)) {
        EXPECT_EQ(library.name, own[key]);
      }
    }
    const auto files = must(library_files(merged, libraries, platform::kWindowsTarget));
    for (const auto& library : profile.libraries) {
      // An artifact path of its own comes first; if it is absent or empty, the path is made from
      // the Maven name.
      const auto path = must(libraries.descendant(library.downloads && library.downloads->artifact &&
                                                          !library.downloads->artifact->path.empty()
                                                      ? library.downloads->artifact->path
                                                      : maven_path(library.name)));
      EXPECT_TRUE(std::ranges::any_of(files, [&](const auto& taken) { return taken.path == path; })) << library.name;
    }
    for (const auto& taken : files) {
      EXPECT_FALSE(contains(taken.path.text(), "natives-linux") || contains(taken.path.text(), "natives-macos"))
          << taken.path;
    }
    // The Fabric profile has no native library of its own, as the next test shows, so in that
    // round one must come from the game.
    EXPECT_TRUE(std::ranges::any_of(files, [](const auto& taken) { return taken.native; }));
  }
}

TEST_F(LoaderProfilesTest, TheRealFabricProfileNamesItsMavenForEachLibrary) {
  const auto data = test_data_dir();
  if (!data) GTEST_SKIP() << "QUARLIX_TEST_DATA is not set";

  const auto profile = must(parse_version_json(*data / "fabric" / "profile-fabric-loader-0.16.10-1.21.4.json"));
  EXPECT_EQ(profile.main_class, "net.fabricmc.loader.impl.launch.knot.KnotClient");
  const auto files = must(library_files(profile.libraries, libraries_dir(), platform::kWindowsTarget));
  // One file for each library: none is left out by a rule and none adds a native archive.
  ASSERT_EQ(files.size(), profile.libraries.size());
  for (const auto& taken : files) {
    EXPECT_TRUE(taken.url.starts_with("https://maven.fabricmc.net/")) << taken.url;
    EXPECT_FALSE(taken.native);
  }
}

}  // namespace
}  // namespace mirn
