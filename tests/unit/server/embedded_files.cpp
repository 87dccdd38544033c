/*
 * Looks up files built into the program and checks which spellings of a path find them, then
 * recomputes each digest from the bytes to show that the stored metadata belongs to the data.
 */
#include "server/embedded_files.h"

#include "platform/crypto.h"
#include "support/support.h"

namespace mirn {
namespace {

TEST(EmbeddedFiles, FindsByExactPath) {
  // A backslash counts as a slash here; otherwise the match is exact, with no case folding,
  // leading slash, dot segment or doubled separator.
  for (const auto path : {"index.html", "app.js", "app.css", "licenses/three.txt", "licenses\\three.txt"}) {
    EXPECT_TRUE(find_embedded_file(path)) << path;
  }
  for (const auto path : {"/index.html", "INDEX.HTML", "", "licenses/", "./index.html", "licenses//three.txt"}) {
    EXPECT_FALSE(find_embedded_file(path)) << path;
  }
  // The entry keeps its forward-slash path, whichever separator the caller used.
  EXPECT_EQ(find_embedded_file("licenses\\three.txt")->path, "licenses/three.txt");
}

TEST(EmbeddedFiles, CarryTypeDigestAndTimesOfTheirBytes) {
  struct Case {
    std::string_view path;
    std::string_view type;
  };
  for (const auto& [path, type] : std::to_array<Case>({
           {"index.html", "text/html; charset=utf-8"},
           {"app.js", "text/javascript; charset=utf-8"},
           {"app.css", "text/css; charset=utf-8"},
           {"licenses/three.txt", "text/plain; charset=utf-8"},
       })) {
    SCOPED_TRACE(path);
    const auto file = find_embedded_file(path);
    // The lines below dereference the result, so a missing file has to end the test here.
    ASSERT_TRUE(file);
    EXPECT_EQ(file->content_type, type);
    platform::Hasher hasher(platform::DigestKind::kSha256);
    hasher.update(file->data);
    EXPECT_EQ(to_hex(file->digest), hasher.finish());
    ASSERT_TRUE(file->modified);
    EXPECT_GT(*file->modified, 1'600'000'000U);
  }
}

}  // namespace
}  // namespace mirn
