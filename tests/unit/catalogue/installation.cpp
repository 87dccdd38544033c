/*
 * Runs the whole way from a version id to files on disk: version JSON, assets and Java runtimes.
 * Several tests do a step twice and count the requests in between, which shows what is kept and
 * what is fetched again. For assets and runtimes a marker file records completion; faults set on
 * the services check that a failed run leaves no marker and that a runtime's next run goes on from
 * the files already there. The services are shared, so counts are taken as differences.
 */
#include "catalogue/assets.h"
#include "catalogue/java_runtime.h"
#include "catalogue/version_manifest.h"
#include "core/cancel.h"
#include "core/paths.h"
#include "support/stand_ins.h"

// Against the stand-in catalogue, reached as the real one would be.

namespace mirn {
namespace {

using testing::HasSubstr;

class Installation : public TempFolderTest {
 protected:
  void SetUp() override {
    services = StandIns::shared();
    // Skipping here keeps the test body from running, but TearDown still runs, which is why that
    // one checks the pointer.
    if (services == nullptr) GTEST_SKIP() << "Node is needed for the stand-in services";
  }
  void TearDown() override {
    // The services outlive the test, so one that went offline, or failed while offline, must not
    // leave them so for the next.
    if (services) services->command({{"do", "offline"}, {"value", false}});
  }

  std::size_t requests_to(std::string_view pattern) { return services->requests(pattern).size(); }

  StandIns* services = nullptr;
};

TEST_F(Installation, LoadsAVersionOnceAndStillResolvesItOffline) {
  const auto version = must(load_version_json("1.21.4"));
  EXPECT_EQ(version.id, "1.21.4");
  const auto file = versions_dir() / "1.21.4" / "1.21.4.json";
  EXPECT_TRUE(is_file(file));
  const auto fetched = requests_to("/1.21.4.json");

  must(load_version_json("1.21.4"));
  EXPECT_EQ(requests_to("/1.21.4.json"), fetched);

  EXPECT_EQ(error_of(load_version_json("1.21.44")), "Minecraft 1.21.44 not found");
  EXPECT_EQ(error_of(load_version_json("26.3-SNAPSHOT-9")), "Minecraft 26.3-SNAPSHOT-9 not found");

  // Offline, a version that is on disk still loads, while one that is not needs the version list
  // and fails on that.
  services->command({{"do", "offline"}, {"value", true}});
  EXPECT_EQ(must(load_version_json("1.21.4")).id, "1.21.4");
  EXPECT_THAT(error_of(load_version_json("1.20.1")), testing::StartsWith("version list: "));
  // A damaged file on disk is reported with its name and the field, here a number where the id
  // should be text.
  must(write_file(file, "{\"id\": 4}"));
  EXPECT_THAT(error_of(load_version_json("1.21.4")), HasSubstr("1.21.4.json: id: invalid type"));
}

TEST_F(Installation, RefusesVersionIdsThatAreNoFolderName) {
  for (const auto* id : {"../escape", "a/b", "..", "con", "C:x", ""}) {
    EXPECT_THAT(error_of(load_version_json(id)), HasSubstr("unsafe file name")) << id;
  }
  // The id is refused before anything is created, even the data folder.
  EXPECT_FALSE(path_exists(data_dir()));
}

TEST_F(Installation, FetchesTheAssetsOfAVersionAndThenTrustsTheMarker) {
  const auto version = must(load_version_json("1.21.4"));
  const auto objects_before = requests_to("resources.download.minecraft.net");
  EXPECT_EQ(must(install_assets(version, 259'200, download_parallel_warmup)), "29");
  const auto assets = must(asset_download_tasks(version));
  ASSERT_EQ(assets.tasks.size(), 6);
  for (const auto& task : assets.tasks) EXPECT_TRUE(is_file(task.path)) << task.path.text();
  // Two names share one object.
  EXPECT_EQ(requests_to("resources.download.minecraft.net") - objects_before, 5);
  EXPECT_TRUE(asset_marker_fresh(version, 259'200));

  // A fresh marker spares even the look at the objects.
  must(remove_file_if_present(assets.tasks[0].path));
  must(install_assets(version, 259'200, download_parallel_warmup));
  EXPECT_FALSE(is_file(assets.tasks[0].path));
  // Asked directly, the look at the disk does find the gap that the marker hid.
  EXPECT_EQ(missing_assets(assets.tasks).size(), 1);
}

TEST_F(Installation, ChecksAnArrivingObjectAndOnlyTheSizeOfOneThatIsThere) {
  const auto version = must(load_version_json("1.20.1"));
  const auto assets = must(asset_download_tasks(version));
  // Larger than 1000 bytes, so that "short" below is surely of another size.
  const auto& task = *std::ranges::find_if(assets.tasks, [](const auto& t) { return t.size > 1000; });
  // The digest is part of the object's address, so it picks out the requests for this object.
  services->fault(task.sha1, {{"corrupt", true}, {"times", 3}});
  EXPECT_THAT(error_of(install_assets(version, 259'200, download_parallel_warmup)), HasSubstr("checksum mismatch"));
  EXPECT_FALSE(path_exists(task.path));
  EXPECT_FALSE(asset_marker_fresh(version, 259'200));

  // The same size is enough for a file already there: objects are many, and hashing them all would be slow.
  must(write_file(task.path, std::string(static_cast<std::size_t>(task.size), '?')));
  EXPECT_TRUE(missing_assets({task}).empty());
  must(write_file(task.path, "short"));
  EXPECT_EQ(missing_assets({task}).size(), 1);
}

TEST_F(Installation, LaysOutTheOldIndexKindsByName) {
  const auto game = folder / "instances" / "old";
  // A limit of zero trusts no marker, so both installs look at their objects.
  for (const auto* id : {"1.6.4", "b1.7.3"}) {
    const auto version = must(load_version_json(id));
    must(install_assets(version, 0, download_parallel_warmup));
  }
  const auto virtual_root = materialize_legacy_assets("legacy", game);
  ASSERT_TRUE(virtual_root);
  // The virtual layout lies under the shared assets and does not depend on the game; the other
  // kind goes into the game's own folder.
  EXPECT_EQ(*virtual_root, assets_dir() / "virtual" / "legacy");
  EXPECT_EQ(must(read_file(*virtual_root / "minecraft/lang/de_de.json")), R"({"menu.quit":"Beenden"})");

  const auto resources = materialize_legacy_assets("pre-1.6", game);
  EXPECT_EQ(resources, game / "resources");
  // What is there already stays, even when it differs.
  must(write_file(game / "resources" / "minecraft/sounds.json", "mine"));
  materialize_legacy_assets("pre-1.6", game);
  EXPECT_EQ(must(read_file(game / "resources" / "minecraft/sounds.json")), "mine");

  EXPECT_FALSE(materialize_legacy_assets("29", game));
  EXPECT_FALSE(materialize_legacy_assets("missing", game));
}

TEST_F(Installation, InstallsAJavaRuntimeOnceAndResumesOne) {
  const auto java = must(ensure_java_runtime("java-runtime-delta", {}, platform::kWindowsTarget));
  EXPECT_EQ(java, runtime_dir() / "java-runtime-delta" / "bin" / "javaw.exe");
  EXPECT_TRUE(is_file(java));
  EXPECT_EQ(must(read_file(runtime_dir() / "java-runtime-delta" / ".complete")), "java-runtime-delta");
  const auto lists = requests_to("all.json");
  // An empty component asks for no list, as it falls to the default runtime, which is complete by
  // now.
  must(ensure_java_runtime("", {}, platform::kWindowsTarget));
  EXPECT_EQ(requests_to("all.json"), lists);

  // Two files that cannot be had: no marker, and the next run fetches only them.
  services->fault("/modules", {{"status", 404}, {"times", 3}});
  services->fault("/release", {{"status", 404}, {"times", 3}});
  const auto folder = runtime_dir() / "java-runtime-gamma";
  EXPECT_THAT(error_of(ensure_java_runtime("java-runtime-gamma", {}, platform::kWindowsTarget)),
              testing::StartsWith("2 downloads failed, first: "));
  EXPECT_FALSE(path_exists(folder / ".complete"));
  // The failed run keeps what it did get; the count below shows that the next run does not ask for
  // it again.
  EXPECT_TRUE(is_file(folder / "bin" / "javaw.exe"));
  const auto programs = requests_to("/javaw.exe");
  must(ensure_java_runtime("java-runtime-gamma", {}, platform::kWindowsTarget));
  EXPECT_EQ(requests_to("/javaw.exe"), programs);
  EXPECT_TRUE(is_file(folder / "lib" / "modules"));
}

TEST_F(Installation, TwoInstallationsOfOneRuntimeTakeTurns) {
  const auto lists = requests_to("all.json");
  // One slot for each thread, made beforehand: the vector does not grow, so the references that
  // the threads hold stay valid.
  std::vector<Result<Path>> results(2);
  {
    // A jthread joins when it is destroyed, so the end of this block waits for both before the
    // results are read.
    std::vector<std::jthread> threads;
    for (auto& result : results) {
      threads.emplace_back(
          [&result] { result = ensure_java_runtime("java-runtime-epsilon", {}, platform::kWindowsTarget); });
    }
  }
  for (const auto& result : results) EXPECT_TRUE(result) << error_of(result);
  // The second finds the first's runtime complete and asks for nothing.
  EXPECT_EQ(requests_to("all.json") - lists, 1);
}

TEST_F(Installation, HonoursTheFlagsAndLinksOfAnotherSystemsRuntime) {
  const auto java = must(ensure_java_runtime("jre-legacy", {}, platform::kLinuxTarget));
  EXPECT_EQ(java, runtime_dir() / "jre-legacy" / "bin" / "java");
  // Windows makes no links; elsewhere the runtime's own link points at its file.
  const auto link = platform::file_info(runtime_dir() / "jre-legacy" / "legal" / "release");
  if (platform::game_target().os_name != "windows") {
    EXPECT_TRUE(link && link->is_link && link->is_file());
  }
}

TEST_F(Installation, RefusesRuntimesThatCannotBeHad) {
  // Names that mean a folder step, such as "..", get the same answer as a component that is not in
  // the list.
  const struct {
    std::string_view component;
    std::string_view error;
  } cases[] = {
      {"java-runtime-zeta", "no Java runtime java-runtime-zeta for windows-x64"},
      {"../runtime", "no Java runtime ../runtime for windows-x64"},
      {"..", "no Java runtime .. for windows-x64"},
      {".", "no Java runtime . for windows-x64"},
  };
  for (const auto& [component, error] : cases) {
    EXPECT_EQ(error_of(ensure_java_runtime(component, {}, platform::kWindowsTarget)), error);
  }

  // A manifest that delivers no program makes no marker.
  services->fault("/manifest.json",
                  {{"status", 200}, {"body", R"({"files": {"bin": {"type": "directory"}}})"}, {"times", 1}});
  // The manifest lists one folder and no file, so the run ends in an error although nothing failed
  // to download.
  EXPECT_THAT(error_of(ensure_java_runtime("java-runtime-epsilon", {}, platform::kWindowsTarget)),
              testing::StartsWith("java manifest: "));
  EXPECT_FALSE(path_exists(runtime_dir() / "java-runtime-epsilon" / ".complete"));

  // The call takes no token; it learns of the cancelling through the scope, which is declared
  // after the token and so ends before it.
  CancelToken token;
  token.cancel();
  const CancelScope scope(token);
  EXPECT_EQ(error_of(ensure_java_runtime("java-runtime-epsilon", {}, platform::kWindowsTarget)),
            "java runtime list: cancelled");
}

}  // namespace
}  // namespace mirn
