/*
 * Tests the reading of installer jars of the older kind, whose install_profile.json holds the
 * whole version. The reader has three outcomes: a profile, an empty optional for a jar of another
 * kind, and an error for a profile that cannot be read. Jars are built in memory from pairs of
 * name and text, so a test states just the entries that matter. The real profiles then go on
 * through library_files, which shows that the version read can be used to select files.
 */
#include "catalogue/forge_profile.h"

#include "base/text.h"
#include "catalogue/libraries.h"
#include "core/files.h"
#include "support/support.h"
#include "support/zip_fixture.h"

namespace mirn {
namespace {

// The outer Result is unwrapped here, so callers see only whether the jar is of the older kind.
std::optional<OldForgeProfile> profile_of(const std::vector<std::pair<std::string, std::string>>& entries) {
  const auto jar = must(ZipReader::open_bytes(zip_of(entries)));
  return must(read_old_forge_profile(jar, "forge-installer.jar"));
}

TEST(OldForgeProfile, OnlyAProfileWithInstallAndVersionInfoAndNoVersionFileIsOfTheOlderKind) {
  constexpr std::string_view kOld = R"({"install": {"target": "t", "path": "a:b:1", "filePath": "b.jar"},
                                        "versionInfo": {"id": "t", "libraries": []}})";
  const auto old = profile_of({{"install_profile.json", std::string(kOld)}});
  ASSERT_TRUE(old);
  EXPECT_EQ(old->target, "t");
  EXPECT_EQ(old->path, "a:b:1");
  EXPECT_EQ(old->file_path, "b.jar");

  // A version.json in the jar rules the older kind out, even beside a complete profile.
  EXPECT_FALSE(profile_of({{"install_profile.json", std::string(kOld)}, {"version.json", "{}"}}));
  // Has "install" but no "versionInfo", which makes it another kind and not an error.
  EXPECT_FALSE(
      profile_of({{"install_profile.json", R"({"profile": "forge", "json": "/version.json", "install": {}})"}}));
  EXPECT_FALSE(profile_of({{"installer.class", ""}}));

  // Calls the reader itself, since profile_of unwraps the result and these cases need the error's
  // text.
  const auto broken = [](std::string text) {
    const auto jar = must(ZipReader::open_bytes(zip_of({{"install_profile.json", std::move(text)}})));
    return read_old_forge_profile(jar, "forge-installer.jar").error().text;
  };
  EXPECT_THAT(broken("{"), testing::StartsWith("forge-installer.jar is no Forge installer: "));
  // Both sections are there, so the jar counts as the older kind, and the missing fields are then
  // an error.
  EXPECT_EQ(broken(R"({"install": {"target": "t"}, "versionInfo": {}})"),
            "forge-installer.jar is no Forge installer: install_profile.json lacks target, path or filePath");
  EXPECT_THAT(broken(R"({"install": {"target": "t", "path": "a:b:1", "filePath": "b.jar"},
                         "versionInfo": {"libraries": 3}})"),
              testing::StartsWith("forge-installer.jar is no Forge installer: "));
}

TEST(OldForgeProfile, TheRealProfilesNameTheirVersionAndTheLibrariesThatTheGameNeeds) {
  const auto data = test_data_dir();
  if (!data) GTEST_SKIP() << "no QUARLIX_TEST_DATA";
  const struct {
    std::string_view build, target, inherits;
    std::size_t files;  ///< Of the game on Windows, natives included.
  } cases[] = {
      {"1.8.9-11.15.1.2318-1.8.9", "1.8.9-forge1.8.9-11.15.1.2318-1.8.9", "1.8.9", 18},
      {"1.12.2-14.23.5.2847", "1.12.2-forge1.12.2-14.23.5.2847", "1.12.2", 19},
      {"1.6.4-9.11.1.1345", "1.6.4-Forge9.11.1.1345", "", 24},
  };
  for (const auto& c : cases) {
    // The test data holds the bare profile, which is put back into a jar for the reader.
    const auto text =
        must(read_file(*data / "forge" / "installers" / must(FileName::check(c.build)) / "install_profile.json"));
    const auto profile = profile_of({{"install_profile.json", text}});
    ASSERT_TRUE(profile) << c.build;
    EXPECT_EQ(profile->target, c.target);
    EXPECT_EQ(profile->version.inherits_from, c.inherits);
    EXPECT_THAT(profile->version.minecraft_arguments, testing::HasSubstr("--tweakClass "));
    const auto files = must(library_files(profile->version.libraries, Path("L"), platform::kWindowsTarget));
    EXPECT_EQ(files.size(), c.files) << c.build;
    // Nothing that only the server needs, and the digests go along.
    for (const auto& file : files) EXPECT_FALSE(contains(file.path.text(), "jline")) << file.path.text();
    EXPECT_TRUE(std::ranges::any_of(files, [](const LibraryFile& file) { return file.checksums.size() == 2; }));
  }
}

}  // namespace
}  // namespace mirn
