/*
 * Tests the way from an asset index on disk to the files a game reads. The fixture writes an index
 * together with a version that carries its digest; asset_download_tasks turns these into
 * downloads, and materialize_legacy_assets lays out the objects by name for the older index kinds.
 * A marker file beside the index holds the digest and, with its age, tells whether the assets
 * still count as checked.
 */
#include "catalogue/assets.h"

#include "base/text.h"
#include "core/paths.h"
#include "support/support.h"

namespace mirn {
namespace {

using testing::HasSubstr;

// Contains letters, so that the upper-case form in the table really differs.
constexpr std::string_view kSha1 = "0123456789abcdef0123456789abcdef01234567";

TEST(AssetMarker, MatchesTheDigestWithinTheAge) {
  constexpr std::int64_t now = 1'800'000'000'000;
  // In seconds, while the times are in milliseconds: 259'200 s are 259'200'000 ms. An age of
  // 259'199'999 is still fresh and one more millisecond is not.
  constexpr std::uint64_t limit = 259'200;
  const struct {
    std::optional<std::string> content;
    std::optional<std::int64_t> age_ms;
    bool fresh;
  } cases[] = {
      {std::string(kSha1), 0, true},
      {std::string(kSha1) + "\r\n  ", 1000, true},
      {to_upper_ascii(kSha1), 0, false},
      {std::string(kSha1), 259'199'999, true},
      {std::string(kSha1), 259'200'000, false},
      {std::string(kSha1), -1, false},
      {std::string(kSha1), std::nullopt, false},
      {std::nullopt, 0, false},
      {"", 0, false},
  };
  for (const auto& [content, age_ms, fresh] : cases) {
    // An age of -1 puts the change one millisecond after now; a time in the future counts as
    // stale, and so does an unknown one.
    const auto modified = age_ms ? std::optional(now - *age_ms) : std::nullopt;
    EXPECT_EQ(marker_is_fresh(content, kSha1, modified, now, limit), fresh)
        << content.value_or("(none)") << " " << age_ms.value_or(-999);
  }
}

class Assets : public TempFolderTest {
 protected:
  // An index that is there already, so that nothing is fetched.
  VersionJson version_with_index(std::string_view id, const Json& index) {
    // The digest is taken from the very text that is written, so the file matches the version and
    // is used as it is.
    const auto text = to_json_text(index);
    must(write_file(must((assets_dir() / "indexes").child(fmt::format("{}.json", id))), text));
    VersionJson version{.id = "v"};
    version.asset_index = AssetIndexRef{.id = std::string(id), .sha1 = digest_of(platform::DigestKind::kSha1, text)};
    return version;
  }
};

TEST_F(Assets, HostileHashesAndNamesWriteNothingOutsideTheirFolders) {
  // A bad name does not stop the download, because the object's path and address come from its
  // hash alone: the first five entries all give the same task. The four with a hash that is no
  // digest give none.
  const auto index = json(R"({"virtual": true, "objects": {
      "../../escape.txt": {"hash": "aabbccddeeff00112233445566778899aabbccdd", "size": 1},
      "a/..hidden": {"hash": "aabbccddeeff00112233445566778899aabbccdd", "size": 1},
      "/root.txt": {"hash": "aabbccddeeff00112233445566778899aabbccdd", "size": 1},
      "C:/Windows/x.txt": {"hash": "aabbccddeeff00112233445566778899aabbccdd", "size": 1},
      "good/name.txt": {"hash": "aabbccddeeff00112233445566778899aabbccdd", "size": 1},
      "by-hash-1": {"hash": "../../../../evil", "size": 1},
      "by-hash-2": {"hash": "..", "size": 1},
      "by-hash-3": {"hash": "a", "size": 1},
      "by-hash-4": {"hash": "", "size": 1}
  }})");
  const auto version = version_with_index("hostile", index);
  const auto assets = must(asset_download_tasks(version));
  ASSERT_EQ(assets.tasks.size(), 5);
  for (const auto& task : assets.tasks) {
    EXPECT_EQ(task.path, assets_dir() / "objects" / "aa" / "aabbccddeeff00112233445566778899aabbccdd");
    EXPECT_EQ(task.url, "https://resources.download.minecraft.net/aa/aabbccddeeff00112233445566778899aabbccdd");
    EXPECT_EQ(task.sha1, "aabbccddeeff00112233445566778899aabbccdd");
  }

  // The five tasks share this one object, so a single write of one byte, the size in the index,
  // supplies every name.
  must(write_file(assets.tasks[0].path, "x"));
  const auto game = folder / "game";
  const auto root = materialize_legacy_assets("hostile", game).value();
  std::vector<std::string> laid_out;
  for (const auto& entry : entries_of(root)) laid_out.push_back(entry.name);
  // Only the top level is listed; "a/..hidden" would show up here as "a".
  EXPECT_THAT(laid_out, testing::ElementsAre("good"));
  EXPECT_FALSE(path_exists(assets_dir() / "escape.txt"));
  EXPECT_FALSE(path_exists(folder / "escape.txt"));

  for (const auto* id : {"../up", "con", "a/b"}) {
    VersionJson hostile_id;
    hostile_id.asset_index = AssetIndexRef{.id = id};
    EXPECT_THAT(error_of(asset_download_tasks(hostile_id)), HasSubstr("unsafe file name")) << id;
    EXPECT_FALSE(materialize_legacy_assets(id, game));
  }
}

TEST_F(Assets, TheResourcesKindWinsOverTheVirtualOne) {
  // Both flags are set, and the result is the game's own folder, not the one under the assets.
  version_with_index("both", json(R"({"virtual": true, "map_to_resources": true, "objects": {}})"));
  EXPECT_EQ(materialize_legacy_assets("both", folder / "game"), folder / "game" / "resources");
}

TEST_F(Assets, TheIndexOrTheVersionCanFail) {
  EXPECT_EQ(error_of(asset_download_tasks(VersionJson{.id = "rd-1"})), "version rd-1 has no asset index");
  auto repeated = version_with_index("bad", json("{}"));
  // Written as text over the helper's file, which then no longer has the digest that the version
  // carries; hence the clearing below.
  must(write_file(assets_dir() / "indexes" / "bad.json", R"({"objects": {}, "objects": {}})"));
  repeated.asset_index->sha1.clear();  // Accepts any content, as a version without a digest does.
  EXPECT_THAT(error_of(asset_download_tasks(repeated)), HasSubstr("duplicate field `objects`"));
}

TEST_F(Assets, TheMarkerFollowsTheDigestOfTheIndex) {
  auto version = version_with_index("29", json(R"({"objects": {}})"));
  // A day of age: other tests move the launcher's clock on by minutes, which the file's time does not follow.
  constexpr std::uint64_t kDay = 86'400;
  EXPECT_FALSE(asset_marker_fresh(version, kDay));
  write_asset_marker(version);
  EXPECT_EQ(must(read_file(assets_dir() / "indexes" / "29.mirn-ok")), version.asset_index->sha1);
  EXPECT_TRUE(asset_marker_fresh(version, kDay));
  // An age has to be below the limit, so a limit of zero accepts no marker, however new.
  EXPECT_FALSE(asset_marker_fresh(version, 0));
  // Another digest makes the marker stale at once, though its file is unchanged and young.
  version.asset_index->sha1 = std::string(kSha1);
  EXPECT_FALSE(asset_marker_fresh(version, kDay));
}

TEST_F(Assets, ReadsEveryRealIndex) {
  const auto data = test_data_dir();
  if (!data) GTEST_SKIP() << "no QUARLIX_TEST_DATA";
  const struct {
    std::string_view id;
    bool is_virtual, map_to_resources;
  } kinds[] = {{"pre-1.6", false, true},
               {"legacy", true, false},
               {"1.8", false, false},
               {"17", false, false},
               {"32", false, false}};
  for (const auto& [id, is_virtual, map_to_resources] : kinds) {
    const auto text =
        must(read_file(*data / "mojang" / "asset-indexes" / must(FileName::check(fmt::format("{}.json", id)))));
    const auto index = must(from_json_text<AssetIndex>(text));
    EXPECT_EQ(index.is_virtual, is_virtual) << id;
    EXPECT_EQ(index.map_to_resources, map_to_resources) << id;
    const auto version = version_with_index(id, must(parse_json(text)));
    const auto assets = must(asset_download_tasks(version));
    // Every real object has a task: none of them is refused as hostile.
    EXPECT_EQ(assets.tasks.size(), index.objects.size()) << id;
    EXPECT_GT(assets.tasks.size(), 200) << id;
  }
}

}  // namespace
}  // namespace mirn
