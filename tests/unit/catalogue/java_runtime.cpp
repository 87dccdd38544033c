/*
 * Follows a version to its runtime's manifest: runtime_component picks the name, and
 * runtime_manifest_url looks it up in the list for a target.
 */
#include "catalogue/java_runtime.h"

#include "support/support.h"

namespace mirn {
namespace {

TEST(JavaRuntime, EveryRealVersionNamesARuntimeThatTheRealListHasForWindows) {
  const auto data = test_data_dir();
  if (!data) GTEST_SKIP() << "no QUARLIX_TEST_DATA";
  const auto list = must(read_json_file(*data / "mojang" / "java-runtimes.json"));
  // Each version file must lead to an address, so a component that the list lacks for Windows
  // fails here with the file's name.
  for (const auto& entry : entries_of(*data / "mojang" / "versions")) {
    const auto component = runtime_component(must(parse_version_json(entry.path)));
    const auto url = runtime_manifest_url(list, component, platform::kWindowsTarget);
    EXPECT_TRUE(url && url->starts_with("https://")) << entry.name << ": " << component << ": " << error_of(url);
  }
  EXPECT_EQ(runtime_component(must(parse_version_json(*data / "mojang" / "versions" / "1.6.4.json"))), "jre-legacy");
  EXPECT_EQ(error_of(runtime_manifest_url(list, "java-runtime-zeta", platform::kWindowsTarget)),
            "no Java runtime java-runtime-zeta for windows-x64");
}

TEST(JavaRuntime, AVersionWithoutAComponentRunsOnTheDefault) {
  VersionJson version;
  // Only the major version is set. The default java-runtime-delta is used until a component is
  // named, which then wins.
  version.java_version = JavaVersion{.major_version = 21};
  EXPECT_EQ(runtime_component(version), "java-runtime-delta");
  version.java_version->component = "java-runtime-gamma";
  EXPECT_EQ(runtime_component(version), "java-runtime-gamma");
}

}  // namespace
}  // namespace mirn
