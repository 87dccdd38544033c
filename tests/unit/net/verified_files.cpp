/*
 * Checks how files are verified by size and SHA-1, how the results are kept in a cache file, and
 * how files are hashed and copied. Verifying a file adds an entry to the cache in memory, and
 * save_verified_cache writes it out under the file's path. Tests therefore verify first, then
 * save, then read the cache file back.
 */
#include "base/text.h"
#include "core/files.h"
#include "net/download.h"
#include "net/verified_cache.h"
#include "platform/crypto.h"
#include "support/support.h"

namespace mirn {
namespace {

class VerifiedFilesTest : public TempFolderTest {
 protected:
  Path file(std::string_view name, std::string_view content) {
    auto path = must(folder.child(name));
    must(write_file(path, content));
    return path;
  }
};

std::string sha1_of(std::string_view bytes) { return digest_of(platform::DigestKind::kSha1, bytes); }

// An empty digest or a size of 0 leaves that check out, but the path must still be a file.
// "content" has 7 bytes. The cases share one file, so "other digest" must fail even though the
// same path has just passed with its true digest.
TEST_F(VerifiedFilesTest, ChecksOfOneFile) {
  const auto path = file("a.bin", "content");
  const auto sha1 = sha1_of("content");
  const struct {
    const char* name;
    Path path;
    std::string sha1;
    std::int64_t size;
    bool expected;
  } cases[] = {
      {"missing file", folder / "none", "", 0, false},
      {"folder", folder, "", 0, false},
      {"other size", path, sha1, 8, false},
      {"size alone", path, "", 7, true},
      {"no size given", path, sha1, 0, true},
      {"upper-case digest", path, to_upper_ascii(sha1), 7, true},
      {"other digest", path, sha1_of("other"), 7, false},
      {"digest of another length", path, digest_of(platform::DigestKind::kSha256, "content"), 7, false},
  };
  for (const auto& c : cases) EXPECT_EQ(file_is_verified(c.path, c.sha1, c.size), c.expected) << c.name;
}

TEST_F(VerifiedFilesTest, AnUnchangedFileIsTrustedAndSaved) {
  const auto path = file("b.bin", "first");
  const auto sha1 = sha1_of("first");
  ASSERT_TRUE(file_is_verified(path, sha1, 5));
  save_verified_cache();
  const auto saved = must(read_verified_cache(must(read_file(verified_cache_path()))));
  ASSERT_EQ(saved.count(path.text()), 1U);
  EXPECT_EQ(saved.at(path.text()).h, sha1);
  EXPECT_EQ(saved.at(path.text()).s, 5);

  // With no change, nothing is written again.
  must(remove_file_if_present(verified_cache_path()));
  save_verified_cache();
  EXPECT_FALSE(path_exists(verified_cache_path()));

  // Clearing does write, leaving an empty object.
  clear_verified_cache();
  EXPECT_EQ(must(read_file(verified_cache_path())), "{}");
}

TEST(VerifiedCacheFile, ShapesThatRead) {
  // Unknown members and negative times are accepted. A missing, repeated or wrongly typed member
  // makes the whole text unreadable, as does 9223372036854775808, one more than a signed 64-bit
  // integer holds.
  const std::pair<const char*, bool> cases[] = {
      {R"({"a": {"h": "x", "s": 1, "m": -2, "other": 0}})", true},
      {R"({})", true},
      {R"({"a": {"s": 1, "m": 2}})", false},
      {R"({"a": {"s": 1, "s": 1, "m": 2, "h": "x"}})", false},
      {R"({"a": {"s": "1", "m": 2, "h": "x"}})", false},
      {R"({"a": {"s": 9223372036854775808, "m": 2, "h": "x"}})", false},
      {R"([])", false},
      {R"({"a": )", false},
  };
  for (const auto& [text, reads] : cases) EXPECT_EQ(read_verified_cache(text).has_value(), reads) << text;
}

TEST_F(VerifiedFilesTest, ADamagedCacheFileIsAnEmptyCache) {
  const auto path = file("c.bin", "x");
  must(write_file(verified_cache_path(), "{\"broken"));
  // The unreadable cache does not stop the check, and the save that follows replaces it with one
  // that reads.
  EXPECT_TRUE(file_is_verified(path, sha1_of("x"), 1));
  save_verified_cache();
  EXPECT_TRUE(read_verified_cache(must(read_file(verified_cache_path()))));
}

TEST_F(VerifiedFilesTest, DigestsAndCopies) {
  const auto path = file("d.bin", "abc");
  // The well-known digests of "abc", so hashing is compared with fixed values and not with itself.
  EXPECT_EQ(must(sha1_file_hex(path)), "a9993e364706816aba3e25717850c26c9cd0d89d");
  EXPECT_EQ(must(sha256_file_hex(path)), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_TRUE(sha1_matches("ABC", "abc"));
  // A matching beginning is not enough; the lengths must agree too.
  EXPECT_FALSE(sha1_matches("abc", "abcd"));

  const auto copy = folder / "copy.bin";
  must(write_file(copy, "old"));
  must(copy_file_atomic(path, copy));
  EXPECT_EQ(must(read_file(copy)), "abc");
  // The temporary file must not stay behind once the copy is in place.
  EXPECT_FALSE(path_exists(copy.with_suffix(".part")));
}

}  // namespace
}  // namespace mirn
