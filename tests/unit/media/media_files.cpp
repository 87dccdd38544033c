#include "media/media_files.h"

#include "core/files.h"
#include "media/frame_making.h"
#include "media/screenshots.h"
#include "server/media_routes.h"
#include "support/support.h"

namespace mirn {
namespace {

TEST(MediaOrder, NewestFirstStableWithUnreadableTimesLast) {
  auto list = json(R"([{"n":1,"created":5},{"n":2,"created":"x"},{"n":3,"created":900},{"n":4},{"n":5,"created":5},
                      {"n":6,"created":1.5},{"n":7,"created":-3},{"n":8,"created":18446744073709551615}])");
  sort_media_list(list);
  std::vector<int> order;
  for (const auto& element : list) order.push_back(element["n"].get<int>());
  EXPECT_THAT(order, testing::ElementsAre(3, 1, 5, 7, 2, 4, 6, 8));
}

TEST(MediaTitles, TrimUnicodeSpaceAndCountCharacters) {
  EXPECT_EQ(must(check_title("\u3000 Hallo Welt\t")), "Hallo Welt");
  EXPECT_EQ(must(check_title(std::string(48, 'x'))), std::string(48, 'x'));
  std::string umlauts;
  for (int i = 0; i < 48; ++i) umlauts += "ü";
  EXPECT_EQ(must(check_title(umlauts)), umlauts) << "48 characters, 96 bytes";
  for (const std::string& bad : std::vector<std::string>{"", " \u00a0 ", std::string(49, 'x')})
    EXPECT_EQ(error_of(check_title(bad)), "The title must be 1 - 48 characters") << bad;
}

TEST(ScreenshotNames, ReadTheGamesTimeFromTheFirstNineteenCharacters) {
  EXPECT_EQ(screenshot_taken("2025-03-14_18.22.05.png"), "2025-03-14 18:22:05");
  EXPECT_EQ(screenshot_taken("2025-03-14_18.22.05_2.png"), "2025-03-14 18:22:05");
  EXPECT_EQ(screenshot_taken("screenshot.png"), "");
  EXPECT_EQ(screenshot_taken("2025-03-14-18.22.05.png"), "");
}

TEST(ByteRanges, AnswerEachFormOfTheHeader) {
  struct Case {
    std::string_view header;
    std::optional<std::pair<std::uint64_t, std::uint64_t>> range;  // first, length
  };
  constexpr std::uint64_t kSize = 1000;
  constexpr std::uint64_t kBig = 10 * 1024 * 1024;
  for (const auto& [header, range] : std::vector<Case>{
           {"", std::nullopt},
           {"bytes=-500", std::pair(500, 500)},
           {"bytes=-5000", std::pair(0, 1000)},
           {"bytes=-0", std::pair(1000, 0)},
           {"bytes=0-0", std::pair(0, 1)},
           {"bytes=10-19", std::pair(10, 10)},
           {"bytes=990-5000", std::pair(990, 10)},
           {"bytes=100-", std::pair(100, 900)},
           {"bytes=1000-", std::pair(0, 0)},
           {"bytes=5-1,7-8", std::nullopt},
           {"bytes=1-2,7-8", std::pair(1, 2)},
           {"items=0-1", std::nullopt},
           {"bytes=a-b", std::nullopt},
           {"bytes=-", std::nullopt},
       }) {
    const auto answer = byte_range(header, kSize);
    const auto pair = answer ? std::optional(std::pair(answer->first, answer->length)) : std::nullopt;
    EXPECT_EQ(pair, range) << header;
  }
  EXPECT_EQ(byte_range("bytes=0-", kBig)->length, 4 * 1024 * 1024) << "an open end gives at most 4 MiB";
  EXPECT_EQ(byte_range("bytes=0-", 0)->length, 0) << "nothing lies in an empty file";
}

class FrameNames : public TempFolderTest {};

TEST_F(FrameNames, CleanTheWantedNameAndSkipTakenAndReservedOnes) {
  EXPECT_EQ(FrameNameReservation(folder, "my clip.v2").name(), "my_clip_v2");
  EXPECT_EQ(FrameNameReservation(folder, "Grüße").name(), "Gr__e");
  EXPECT_EQ(FrameNameReservation(folder, std::string(79, 'a') + "-cut").name(), std::string(79, 'a') + "-");

  must(write_file(folder / "clip-cut.json", "{}"));
  must(write_file(folder / "clip-cut-2.mp4", ""));
  must(write_file(folder / "clip-cut-3.jpg", ""));
  const FrameNameReservation first(folder, "clip-cut");
  EXPECT_EQ(first.name(), "clip-cut-3") << "a leftover picture does not block a name";
  EXPECT_EQ(FrameNameReservation(folder, "clip-cut").name(), "clip-cut-4") << "while the first is still being made";
}

}  // namespace
}  // namespace mirn
