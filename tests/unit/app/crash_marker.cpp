#include "app/crash_marker.h"

#include "core/paths.h"
#include "support/support.h"

namespace mirn {
namespace {

TEST(CrashMarker, ReadsOnlyAWholeNumber) {
  const struct {
    std::string_view text;
    std::int64_t value;
  } cases[] = {
      {"1767000000000", 1767000000000},
      {"  1767000000000\r\n", 1767000000000},
      {"\t-5\n", -5},
      {"", 0},
      {"abc", 0},
      {"17670000x", 0},
      {"1767 000", 0},
      {"99999999999999999999", 0},
  };
  for (const auto& [text, value] : cases) EXPECT_EQ(parse_crash_marker(text), value) << text;
}

TEST(CrashReports, TheNewestByNameStay) {
  std::vector<std::string> names;
  for (int i = 10; i < 26; ++i) names.push_back(fmt::format("launcher-17670000000{}.txt", i));
  std::ranges::reverse(names);
  EXPECT_THAT(crash_reports_beyond(names, 15), testing::ElementsAre("launcher-1767000000010.txt"));

  // Names compare as text: "9" sorts above "16", and a prefix below what it begins.
  EXPECT_THAT(crash_reports_beyond({"launcher-16", "launcher-9", "launcher-1", "launcher-16x"}, 2),
              testing::ElementsAre("launcher-16", "launcher-1"));
  EXPECT_THAT(crash_reports_beyond({"launcher-1", "launcher-2"}, 15), testing::IsEmpty());
}

class CrashFolderTest : public TempFolderTest {};

TEST_F(CrashFolderTest, PruningKeepsFifteenReportsAndEverythingElse) {
  const auto crashes = logs_dir() / "crashes";
  for (int i = 10; i < 26; ++i) {
    must(write_file(must(crashes.child(fmt::format("launcher-17670000000{}.txt", i))), "report"));
  }
  must(write_file(crashes / "pending.json", "{}"));
  must(write_file(crashes / "other.txt", ""));
  // A folder named like a report counts like one; deleting it fails, and that is ignored.
  must(create_directories(crashes / "launcher-0"));

  prune_crash_reports();

  std::vector<std::string> left;
  for (const auto& entry : entries_of(crashes)) left.push_back(entry.name);
  EXPECT_EQ(left.size(), 18u);
  EXPECT_THAT(left, testing::Contains("launcher-0"));
  EXPECT_THAT(left, testing::Contains("launcher-1767000000011.txt"));
  EXPECT_THAT(left, testing::Not(testing::Contains("launcher-1767000000010.txt")));
  EXPECT_THAT(left, testing::IsSupersetOf({"pending.json", "other.txt"}));
}

}  // namespace
}  // namespace mirn
