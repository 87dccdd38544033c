#include "mods/mod_sync.h"

#include "config/builtin.h"
#include "config/settings_changes.h"
#include "config/settings_store.h"
#include "core/paths.h"
#include "platform/clock.h"
#include "support/stand_ins.h"
#include "support/zip_fixture.h"

namespace mirn {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// The two flags stand side by side in the calls: vanilla comes first, then imported.
Profile profile_of(std::string_view loader, std::string_view mc, bool vanilla, bool imported,
                   std::vector<std::string> optional = {}, std::vector<std::string> extra = {}) {
  Profile profile;
  profile.id = "pack";
  profile.loader = loader;
  profile.mc_version = mc;
  profile.vanilla = vanilla;
  profile.imported = imported;
  profile.optional = std::move(optional);
  profile.extra_mods = std::move(extra);
  return profile;
}

TEST(ModSyncPlan, WantedModsFollowLoaderClientModAndLists) {
  const std::vector<std::string> none;
  // A row holds the profile, the mods already present and the expected list, whose order counts.
  // Fabric on 1.21.11 puts four client mods in front unless the vanilla flag is set. Extra mods
  // bring fabric-api on Quilt and on Fabric 1.20.1, but not on Forge or in the imported 1.20.1
  // pack. The imported pack that already has cloth-config lacks just that one of the four. In the
  // last row trimming, lower case and the removal of doubles and blanks turn three entries into
  // one.
  const std::tuple<Profile, std::set<std::string>, std::vector<std::string>> cases[] = {
      {profile_of("fabric", "1.21.11", false, false, {"sodium", "lithium"}),
       {},
       {"fabric-api", "cloth-config", "ukulib", "ukus-armor-hud", "sodium", "lithium"}},
      {profile_of("fabric", "1.21.11", true, false, {"sodium", "lithium"}), {}, {"sodium", "lithium"}},
      {profile_of("quilt", "1.21.11", false, false, {}, {"zoomify"}), {}, {"fabric-api", "zoomify"}},
      {profile_of("forge", "1.20.1", false, false, {}, {"jei"}), {}, {"jei"}},
      {profile_of("Fabric", "1.21.11", false, true), {"cloth-config"}, {"fabric-api", "ukulib", "ukus-armor-hud"}},
      {profile_of("fabric", "1.20.1", false, true, {}, {"x"}), {}, {"x"}},
      {profile_of("fabric", "1.20.1", false, false, {}, {"x"}), {}, {"fabric-api", "x"}},
      {profile_of("forge", "1.21.11", false, false, {" Sodium", "sodium", ""}), {}, {"sodium"}},
  };
  for (const auto& [profile, present, wanted] : cases) {
    EXPECT_EQ(wanted_mods(profile, present), wanted) << profile.loader << " " << profile.mc_version;
  }
  auto disabled = profile_of("forge", "", false, false, {}, {"x", "y"});
  // Being disabled wins over being listed: y is in both lists and drops out.
  disabled.disabled_mods = {"y"};
  EXPECT_EQ(wanted_mods(disabled, {}), std::vector<std::string>{"x"});
}

TEST(ModSyncPlan, KeyAndWorkerChunks) {
  auto profile = profile_of("fabric", "1.21.11", false, false, {"sodium", "lithium"});
  // The parts are joined by bars: wanted mods, pins, game version, loader, two flags and the last
  // two arguments. There are no pins here and both arguments are empty, hence the double bars.
  EXPECT_EQ(mod_sync_key(profile, wanted_mods(profile, {}), "", ""),
            "fabric-api,cloth-config,ukulib,ukus-armor-hud,sodium,lithium||1.21.11|fabric|false|false||");
  // Pins are ordered by the finished text, not by name. The hyphen sorts before the equals sign,
  // so a-b=x precedes a=v2, although a alone would sort before a-b. An empty version leaves b=
  // with nothing behind it.
  profile.pinned_mods = {{"b", ""}, {"a", "v2"}, {"a-b", "x"}};
  EXPECT_EQ(mod_sync_key(profile, {}, "u", "p"), "|a-b=x,a=v2,b=|1.21.11|fabric|false|false|u|p");

  // Chunks are of equal size but for the last, which takes the remainder: 13 items give four
  // chunks of 3 and one of 1. No items give no chunks, not one empty chunk.
  EXPECT_THAT(resolve_chunks(0), IsEmpty());
  EXPECT_THAT(resolve_chunks(5), ElementsAre(1, 1, 1, 1, 1));
  EXPECT_THAT(resolve_chunks(7), ElementsAre(2, 2, 2, 1));
  EXPECT_THAT(resolve_chunks(8), ElementsAre(2, 2, 2, 2));
  EXPECT_THAT(resolve_chunks(13), ElementsAre(3, 3, 3, 3, 1));
}

/// Against the Modrinth stand-in. Slugs are new in every test, since the stand-ins and the version cache live for
/// the whole test program.
class ModSyncTest : public TempFolderTest {
 protected:
  // Whatever settings were stored before, a test starts from the defaults with the built-in
  // profile alone.
  ModSyncTest() {
    auto config = default_config();
    config.profiles = {default_profile()};
    must(replace_config(std::move(config)));
    // Answers of earlier tests must not be taken from the cache.
    advance_clock(std::chrono::seconds(1201));
  }

  // The random part goes behind the name, so slugs still sort by the word chosen in the test. The
  // comparisons of folder contents count on that.
  std::string project(StandIns* services, std::string_view name) {
    const auto slug = fmt::format("{}-{}", name, to_hex(platform::random_bytes(4)));
    call(services, "addProject", {{{"slug", slug}}});
    return slug;
  }

  // The arguments travel as one JSON array, in the order the method takes them, and only the
  // result member of the answer comes back.
  Json call(StandIns* services, std::string_view method, const Json& args) {
    return member(services->command({{"do", "call"}, {"service", "modrinth"}, {"method", method}, {"args", args}}),
                  "result");
  }

  /// Saves the profile as the only one beside the built-in and syncs it.
  Result<void> sync(const Profile& profile, std::uint64_t window = 0) {
    // Emptied on each call, so that a test sees the messages and progress of its latest sync
    // alone.
    messages.clear();
    progress.clear();
    auto config = settings_snapshot();
    config.profiles = {default_profile(), profile};
    must(replace_config(std::move(config)));
    // A local object, so the turn spans the whole sync and ends before the test looks at the
    // result.
    const ModTurn turn(profile.id);
    return sync_profile_mods(
        turn, profile.id, window, [&](std::string_view text) { messages.emplace_back(text); },
        [&](std::uint64_t done, std::uint64_t total) { progress.emplace_back(done, total); });
  }

  /// The files of the mods folder, with the records.
  std::vector<std::string> folder_files() {
    std::vector<std::string> names;
    for (const auto& entry : entries_of(mods)) names.push_back(entry.name);
    return names;
  }

  // Both paths rest on the id pack that profile_of sets. A profile with another id would be synced
  // into a folder that no test looks at.
  Path mods = instance_dir("pack") / "mods";
  Path marker = instance_dir("pack") / ".mirn-mods-sync.json";
  std::vector<std::string> messages;
  std::vector<std::pair<std::uint64_t, std::uint64_t>> progress;
};

/// Fabric without the client mod, so Fabric API comes with the extra mods.
Profile plain(std::vector<std::string> extra) {
  return profile_of("fabric", "1.21.11", true, false, {}, std::move(extra));
}

TEST_F(ModSyncTest, VanillaLoaderOnlyCreatesTheFolder) {
  // The loader is recognised in spite of its blanks and mixed case, and the optional sodium is
  // then ignored without an error.
  EXPECT_TRUE(sync(profile_of(" VaNiLLa ", "1.21.11", false, false, {"sodium"}), 1800));
  EXPECT_TRUE(is_directory(mods));
  EXPECT_THAT(messages, IsEmpty());
  EXPECT_THAT(progress, IsEmpty());
  EXPECT_FALSE(path_exists(marker));
}

TEST_F(ModSyncTest, InstallsSkipsKeepsOfflineUpdatesAndRemoves) {
  // Brings services into scope, so it has to stand before the first call that uses it.
  NEED_STAND_INS();
  const auto a = project(services, "alpha");
  const auto b = project(services, "beta");
  call(services, "addVersion", {a, {{"number", "1.0"}}});
  call(services, "addVersion", {b, {{"number", "2.0"}}});
  const auto profile = plain({a, b});

  ASSERT_TRUE(sync(profile, 1800)) << messages.size();
  EXPECT_THAT(folder_files(), ElementsAre(a + "-1.0.jar", b + "-2.0.jar", "fabric-api-1.0.0.jar"));
  // Progress is reported ahead of each mod, as 0, 1 and 2 of 3; there is no closing 3 of 3. The
  // third mod is fabric-api, which the extra mods bring along.
  EXPECT_THAT(progress, ElementsAre(std::pair{0U, 3U}, std::pair{1U, 3U}, std::pair{2U, 3U}));
  EXPECT_EQ(must(read_json_file(marker))["key"], fmt::format("fabric-api,{},{}||1.21.11|fabric|true|false||", a, b));
  const auto managed = read_managed_mods(mods);
  EXPECT_EQ(managed.at(a), a + "-1.0.jar");

  // The profile is the same and the marker is younger than the 1800 seconds allowed, so the sync
  // ends early with one message and a single step of progress.
  ASSERT_TRUE(sync(profile, 1800));
  EXPECT_THAT(messages, ElementsAre("Mods checked a moment ago - starting right away"));
  EXPECT_THAT(progress, ElementsAre(std::pair{1U, 1U}));

  // Offline, the recorded jars carry the launch.
  advance_clock(std::chrono::seconds(1201));
  // After the jump in time no cached version can answer, and the sync below leaves the window at
  // 0, so the marker does not end it early either.
  services->command({{"do", "offline"}, {"value", true}});
  const auto offline = sync(profile);
  services->command({{"do", "offline"}, {"value", false}});
  ASSERT_TRUE(offline) << offline.error().text;
  EXPECT_THAT(messages, ElementsAre("Offline or not found, keeping fabric-api-1.0.0.jar",
                                    "Offline or not found, keeping " + a + "-1.0.jar",
                                    "Offline or not found, keeping " + b + "-2.0.jar"));

  // A newer release under another name replaces the old jar; a mod no longer wanted goes.
  call(services, "addVersion", {a, {{"number", "1.1"}, {"published", "2026-07-01T00:00:00Z"}}});
  advance_clock(std::chrono::seconds(1201));
  auto changed = profile;
  changed.extra_mods = {a};
  ASSERT_TRUE(sync(changed));
  EXPECT_THAT(folder_files(), ElementsAre(a + "-1.1.jar", "fabric-api-1.0.0.jar"));
  // The old 1.0 jar is replaced without a message of its own, and fabric-api, which has not
  // changed, is not mentioned.
  EXPECT_THAT(messages, ElementsAre("Downloading " + a + "-1.1.jar", "Removed " + b + "-2.0.jar"));
  EXPECT_FALSE(read_managed_mods(mods).contains(b));
}

TEST_F(ModSyncTest, FailedModsAreNamedAndTheMarkerGoes) {
  NEED_STAND_INS();
  const auto good = project(services, "good");
  call(services, "addVersion", {good, Json::object()});
  // An older marker is planted so that its absence afterwards shows that the failed sync deleted
  // it, and not merely that none was written.
  must(write_file(marker, R"({"key":"old","at":1})"));
  const auto missing = "no-such-mod-" + good;
  // The mod that fails comes first in the list, which shows that the sync goes on to the next one
  // instead of stopping.
  const auto result = sync(plain({missing, good}));
  EXPECT_EQ(error_of(result), "could not install: " + missing);
  EXPECT_THAT(messages, testing::Contains(testing::StartsWith("Mod " + missing + ": " + missing + ": https://")));
  EXPECT_FALSE(path_exists(marker));
  EXPECT_TRUE(read_managed_mods(mods).contains(good)) << "the records are written all the same";
}

TEST_F(ModSyncTest, RefusesHostileNamesAndUncheckedFiles) {
  NEED_STAND_INS();
  const auto up = project(services, "up");
  const auto drive = project(services, "drive");
  const auto only512 = project(services, "strong");
  call(services, "addVersion", {up, {{"fileName", "../../escape.jar"}}});
  call(services, "addVersion", {drive, {{"fileName", "C:x.jar"}}});
  const auto version = call(services, "addVersion", {only512, {{"hashes", {"sha512"}}}});
  const auto url = text_at(member(version, "files")[0], "url");
  // Spoils one download only, so that the second sync further down receives the right bytes.
  services->fault(url, {{"corrupt", true}, {"times", 1}});

  const auto result = sync(plain({up, drive, only512}));
  // Two of the three fail: drive for its file name and only512 for its checksum. The error lists
  // them in the order of the profile, while up is installed under a shortened name.
  EXPECT_EQ(error_of(result), fmt::format("could not install: {}, {}", drive, only512));
  EXPECT_THAT(folder_files(), ElementsAre("escape.jar", "fabric-api-1.0.0.jar"))
      << "the last component only, inside mods";
  EXPECT_FALSE(path_exists(instance_dir("pack") / "escape.jar"));
  EXPECT_FALSE(path_exists(folder / "escape.jar"));
  EXPECT_THAT(messages, testing::Contains(fmt::format("Mod {}: checksum mismatch for {}-1.0.0.jar", only512, only512)));

  // Fetched again intact, a file with a SHA-512 alone is checked and kept.
  advance_clock(std::chrono::seconds(1201));
  ASSERT_TRUE(sync(plain({only512})));
  EXPECT_TRUE(read_managed_mods(mods).contains(only512));
}

TEST_F(ModSyncTest, NeverDeletesAJarThatIsStillRecordedOrCannotGo) {
  NEED_STAND_INS();
  const auto one = project(services, "one");
  const auto two = project(services, "two");
  // The two names differ only in case: one file where the system ignores case, two where it does
  // not. In both situations shared.jar has to outlive the loss of the first record.
  call(services, "addVersion", {one, {{"fileName", "Shared.jar"}}});
  call(services, "addVersion", {two, {{"fileName", "shared.jar"}}});
  ASSERT_TRUE(sync(plain({one, two})));

  // Both records name the jar (whatever its case on this system); dropping one keeps it for the other.
  ASSERT_TRUE(sync(plain({two})));
  EXPECT_TRUE(is_file(mods / "shared.jar"));

  // A jar that cannot be deleted stays recorded, and no marker claims that all is well.
  auto managed = read_managed_mods(mods);
  managed["stuck"] = "stuck.jar";
  write_managed_mods(mods, managed);
  // Here stuck.jar is a folder with a file inside, which an ordinary file deletion cannot remove.
  must(write_file(mods / "stuck.jar" / "inside", "x"));
  // A jar that cannot go does not fail the sync; it shows in the last message, the kept record and
  // the missing marker.
  ASSERT_TRUE(sync(plain({two})));
  EXPECT_TRUE(read_managed_mods(mods).contains("stuck"));
  EXPECT_FALSE(path_exists(marker));
  EXPECT_THAT(messages.back(), testing::StartsWith("Could not remove stuck.jar"));
}

TEST_F(ModSyncTest, SecondCopiesMoveAsideAndPinsWithoutFilesFail) {
  NEED_STAND_INS();
  const auto mod = project(services, "copied");
  call(services, "addVersion", {mod, Json::object()});
  const auto pinned = project(services, "pinned");
  const auto empty = call(services, "addVersion", {pinned, {{"noFiles", true}}});
  auto profile = plain({mod});
  ASSERT_TRUE(sync(profile));
  // Both copies hold the bytes of fabric-api under names that are not in the record. The active
  // one is moved to .duplicates and not deleted, while the one ending in .disabled stays where it
  // is.
  must(copy_file(mods / "fabric-api-1.0.0.jar", mods / "Copy.jar"));
  must(copy_file(mods / "fabric-api-1.0.0.jar", mods / "Off.jar.disabled"));
  ASSERT_TRUE(sync(profile));
  EXPECT_THAT(messages, testing::Contains("Moved a second copy of fabric-api out of mods/: Copy.jar"));
  EXPECT_TRUE(is_file(mods / ".duplicates" / "Copy.jar"));
  EXPECT_TRUE(is_file(mods / "Off.jar.disabled"));

  profile.extra_mods.push_back(pinned);
  // The pin names a version that has no files, and the sync reports the mod as failed instead of
  // passing over it.
  profile.pinned_mods[pinned] = text_at(empty, "id");
  EXPECT_EQ(error_of(sync(profile)), "could not install: " + pinned);
}

TEST_F(ModSyncTest, StopsWhenCancelled) {
  CancelToken token;
  token.cancel();
  const CancelScope scope(token);
  EXPECT_EQ(error_of(sync(profile_of("forge", "1.21.11", false, false, {}, {"x"}))), "cancelled");
  EXPECT_FALSE(path_exists(instance_dir("pack") / ".quarlix-launcher-mods.json"));
}

}  // namespace
}  // namespace mirn
