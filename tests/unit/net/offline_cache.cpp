/*
 * Checks the offline cache, the rule that tells a network failure from other errors, and the
 * online flag. An identity and a kind make a key, the key's hash names a file, and store and load
 * meet at that file. Some cache tests go through both calls; others write the files by hand, so
 * that load has to judge content that store would not have produced.
 */
#include "net/offline_cache.h"

#include "core/files.h"
#include "net/net_state.h"
#include "platform/clock.h"
#include "support/support.h"
#include "support/ui_recorder.h"

namespace mirn {
namespace {

class OfflineCacheTest : public TempFolderTest {
 protected:
  // Clearing empties memory as well as the folder, so an entry stored by an earlier test cannot
  // answer a load here.
  OfflineCacheTest() { must(clear_net_cache()); }
};

TEST(NetCacheKey, IdentityLosesDashesAndCase) {
  EXPECT_EQ(net_cache_key("AB-cd-EF", "chat"), "abcdef|chat");
  EXPECT_EQ(net_cache_key("", "news"), "|news");
  EXPECT_EQ(net_cache_key("x", "Kind-A"), "x|Kind-A");
  // The standard FNV-1a of "a", and of the empty text, whose hash needs every digit.
  EXPECT_EQ(net_cache_file("a").name(), "af63dc4c8601ec8c.json");
  EXPECT_EQ(net_cache_file("").name(), "cbf29ce484222325.json");
}

TEST(NetworkFailure, FragmentsDecide) {
  const std::pair<const char*, bool> cases[] = {
      {"Minecraft is not reachable right now", true},
      {"timeout: global", true},
      {"io: Connection reset by peer", true},
      {"https://x.test/a: HTTP 503", true},
      {"HTTPS://X.TEST/A: HTTP 524", true},
      {"TLS: certificate verify failed", true},
      {"https://x.test/a: HTTP 404", false},
      {"checksum mismatch for a.jar", false},
      {"cancelled", false},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(is_network_failure(text), expected) << text;
}

TEST(NetState, OneEventPerChange) {
  UiRecorder recorder;
  recorder.take();
  const auto first = unix_time_ms();
  // The calls lie at least 5 ms apart, so a repeat that moved "since" would put it at first + 5 or
  // later and fail the upper bound below.
  for (int i = 0; i < 3; i++) {
    set_online(false);
    sleep_for(5ms);
  }
  EXPECT_TRUE(flag_at(net_state(), "online") == false);
  EXPECT_GE(integer_at(net_state(), "since"), first);
  EXPECT_LT(integer_at(net_state(), "since"), first + 5);  // the time of the first
  set_online(true);
  set_online(true);
  EXPECT_EQ(net_state(), json(R"({"online": true, "since": 0})"));
  const auto scripts = recorder.take_scripts();
  ASSERT_EQ(scripts.size(), 2U);
  EXPECT_THAT(scripts[0], testing::HasSubstr(R"("online":false)"));
  EXPECT_THAT(scripts[1], testing::HasSubstr(R"({"online":true,"since":0})"));
}

TEST_F(OfflineCacheTest, StoredEntriesGoToTheirFile) {
  net_cache_store("|news", json(R"([1, 2])"));
  const auto file = must(read_json_file(net_cache_file("|news")));
  EXPECT_EQ(text_at(file, "key"), "|news");
  EXPECT_EQ(file.begin().key(), "at");
  // value_or turns a failed load into a failed comparison instead of a read from an empty
  // optional.
  EXPECT_EQ(net_cache_load("|news").value_or(NetCacheEntry{}).data, json("[1, 2]"));
}

TEST_F(OfflineCacheTest, FilesAreReadOnlyForTheirOwnKey) {
  const auto at = unix_time_ms();
  // The file lies where "a|one" is looked up but names another key, as when two keys share a hash,
  // so load must refuse it.
  must(write_file_atomic(net_cache_file("a|one"), Json{{"at", at}, {"key", "a|other"}, {"data", 1}}));
  must(write_file_atomic(net_cache_file("a|two"), Json{{"at", at}, {"key", "a|two"}, {"data", 2}}));
  must(write_file_atomic(net_cache_file("a|old"),
                         Json{{"at", at - 7LL * 24 * 3600 * 1000}, {"key", "a|old"}, {"data", 3}}));
  // Seven days are 604,800,000 ms. "a|old" has reached that age and is refused; this entry has 60
  // seconds left, enough for a slow run.
  must(write_file_atomic(net_cache_file("a|young"),
                         Json{{"at", at - 7LL * 24 * 3600 * 1000 + 60'000}, {"key", "a|young"}, {"data", 4}}));
  must(write_file(net_cache_file("a|broken"), "{"));
  EXPECT_FALSE(net_cache_load("a|one"));
  EXPECT_FALSE(net_cache_load("a|old"));
  EXPECT_FALSE(net_cache_load("a|broken"));
  EXPECT_EQ(net_cache_load("a|two")->data, Json(2));
  EXPECT_EQ(net_cache_load("a|young")->data, Json(4));
}

TEST_F(OfflineCacheTest, EntriesAboveOneMebibyteAreNotKept) {
  // The size of an entry with empty data. Each 'x' then adds exactly one byte, so the first store
  // makes a file of 1,048,576 bytes.
  const auto overhead = to_json_text(Json{{"at", unix_time_ms()}, {"key", "k|big"}, {"data", ""}}).size();
  const std::size_t limit = 1024 * 1024;
  net_cache_store("k|big", std::string(limit - overhead, 'x'));
  EXPECT_EQ(as_text(net_cache_load("k|big")->data).size(), limit - overhead);
  // One byte over the limit: the store is dropped and the earlier entry stays, hence the 'x'
  // below.
  net_cache_store("k|big", std::string(limit - overhead + 1, 'y'));
  EXPECT_EQ(as_text(net_cache_load("k|big")->data)[0], 'x');
}

TEST_F(OfflineCacheTest, ClearEmptiesMemoryAndFolder) {
  net_cache_store("|news", 1);
  must(clear_net_cache());
  EXPECT_FALSE(net_cache_load("|news"));
  EXPECT_FALSE(path_exists(net_cache_dir()));
  // Clearing succeeds even when the folder is already gone.
  EXPECT_TRUE(clear_net_cache());
}

}  // namespace
}  // namespace mirn
