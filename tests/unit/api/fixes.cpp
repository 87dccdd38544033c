#include "api/fixes.h"

#include "config/builtin.h"
#include "config/settings_changes.h"
#include "config/settings_store.h"
#include "core/paths.h"
#include "game/registry.h"
#include "net/download.h"
#include "platform/machine.h"
#include "support/support.h"

namespace mirn {
namespace {

constexpr std::uint64_t kGiB = 1024ULL * 1024 * 1024;

TEST(WantedMemory, IsHalfTheMachineBetweenOneAndEightGibibytes) {
  for (const auto& [total, wanted] : std::to_array<std::pair<std::uint64_t, std::int64_t>>({
           {16 * kGiB, 8192},
           {64 * kGiB, 8192},
           {3 * kGiB, 1536},
           {2 * kGiB, 1024},
           {kGiB / 2, 1024},
       })) {
    EXPECT_EQ(wanted_memory_mb(total), wanted) << total;
  }
}

class Fixes : public TempFolderTest {
 protected:
  Fixes() {
    auto config = default_config();
    Profile profile;
    profile.id = "fix-me";
    profile.name = "Fix me";
    // The built-in profile stays, as later tests of this program expect it.
    config.profiles = {default_profile(), profile};
    config.java_path = "/opt/java/bin/java";
    must(replace_config(std::move(config)));
  }
};

TEST_F(Fixes, RefusalsComeBeforeAnythingChanges) {
  EXPECT_EQ(error_of(apply_fix("java", "nobody")), "unknown profile");
  EXPECT_EQ(error_of(apply_fix("Java", "fix-me")), "This fix requires a manual action");
  EXPECT_EQ(error_of(apply_fix("login", "fix-me")), "This fix requires a manual action");

  set_game_state("fix-me", "running", "Minecraft is running");
  EXPECT_EQ(error_of(apply_fix("java", "fix-me")), "Stop Minecraft before applying this fix");
  EXPECT_EQ(error_of(apply_fix("unknown", "fix-me")), "Stop Minecraft before applying this fix");
  set_game_state("fix-me", "idle", "");
  EXPECT_EQ(settings_snapshot().java_path, "/opt/java/bin/java");

  EXPECT_EQ(
      to_json_text(must(apply_fix("java", "fix-me"))),
      R"({"en":"The next start will use managed Java.","de":"Beim nächsten Start wird verwaltetes Java verwendet."})");
  EXPECT_EQ(settings_snapshot().java_path, "");
}

TEST_F(Fixes, MemoryMovesTowardsHalfTheMachineByAtMostOneGibibyteFromTheSetting) {
  const auto wanted = wanted_memory_mb(platform::memory_status().total_bytes);
  const auto expected = std::min<std::int64_t>(wanted, 4096 + 1024);
  const auto reply = must(apply_fix("memory", "fix-me"));
  EXPECT_EQ(text_at(reply, "en"), fmt::format("Memory set to {} MB. Try starting again.", expected));
  EXPECT_EQ(text_at(reply, "de"),
            fmt::format("Arbeitsspeicher auf {} MB gesetzt. Versuche den Start erneut.", expected));
  EXPECT_EQ(settings_snapshot().profiles.back().memory_mb, expected);
}

TEST_F(Fixes, VerifyForgetsTheCheckedFilesAndTheMarkersOfRuntimesAndAssets) {
  const auto runtime_marker = runtime_dir() / "java-runtime-delta" / ".complete";
  const auto asset_marker = assets_dir() / "indexes" / "17.mirn-ok";
  const auto index = assets_dir() / "indexes" / "17.json";
  for (const auto& file : {runtime_marker, asset_marker, index}) must(write_file(file, "x"));
  must(write_file(verified_cache_path(), R"({"/a":{"s":1,"m":2,"h":"ab"}})"));

  const auto reply = must(apply_fix("verify", "fix-me"));

  EXPECT_EQ(text_at(reply, "en"), "Managed files will be verified on the next start.");
  EXPECT_FALSE(path_exists(runtime_marker));
  EXPECT_FALSE(path_exists(asset_marker));
  EXPECT_TRUE(path_exists(index));
  EXPECT_EQ(json(must(read_file(verified_cache_path()))), Json::object());
}

}  // namespace
}  // namespace mirn
