/*
 * Checks the helpers for clips, replays, frames and screenshots. Sorting, titles, times and byte
 * ranges are checked on tables of inputs, while listings, name reservations and renames work in a
 * temporary folder. must unwraps a Result that has to succeed, and error_of gives the text of one
 * that has to fail. The last test runs a rename and a delete of one recording on two threads and
 * holds the rename at a known point with a named pipe.
 */
#include "media/media_files.h"

#include <functional>

#include "core/files.h"
#include "core/paths.h"
#include "core/threads.h"
#include "media/clips.h"
#include "media/frame_making.h"
#include "media/frames.h"
#include "media/replays.h"
#include "media/screenshots.h"
#include "platform/clock.h"
#include "server/media_routes.h"
#include "support/named_pipe.h"
#include "support/support.h"

namespace mirn {
namespace {

TEST(MediaOrder, NewestFirstStableWithUnreadableTimesLast) {
  // Whole numbers sort downwards: 900, 5, 5, -3. A text, a missing time, 1.5 and a number too
  // large for a signed 64-bit integer count as unreadable and keep their list order at the end, as
  // the two fives keep theirs.
  auto list = json(R"([{"n":1,"created":5},{"n":2,"created":"x"},{"n":3,"created":900},{"n":4},{"n":5,"created":5},
                      {"n":6,"created":1.5},{"n":7,"created":-3},{"n":8,"created":18446744073709551615}])");
  sort_media_list(list);
  std::vector<int> order;
  for (const auto& element : list) order.push_back(element["n"].get<int>());
  EXPECT_THAT(order, testing::ElementsAre(3, 1, 5, 7, 2, 4, 6, 8));
}

TEST(MediaTitles, TrimUnicodeSpaceAndCountCharacters) {
  // U+3000 in front and the tab behind are trimmed; the space between the words stays.
  EXPECT_EQ(must(check_title("\u3000 Hallo Welt\t")), "Hallo Welt");
  EXPECT_EQ(must(check_title(std::string(48, 'x'))), std::string(48, 'x'));
  std::string umlauts;
  for (int i = 0; i < 48; ++i) umlauts += "ü";
  EXPECT_EQ(must(check_title(umlauts)), umlauts) << "48 characters, 96 bytes";
  // The no-break space and the plain spaces around it are trimmed away, so the second title counts
  // as empty. 48 characters pass and 49 do not.
  for (const std::string& bad : std::vector<std::string>{"", " \u00a0 ", std::string(49, 'x')})
    EXPECT_EQ(error_of(check_title(bad)), "The title must be 1 - 48 characters") << bad;
}

TEST(ScreenshotNames, ReadTheGamesTimeFromTheFirstNineteenCharacters) {
  // The date, the underscore and the time take 10 + 1 + 8 = 19 characters, so the "_2" of a second
  // picture in the same second changes nothing.
  EXPECT_EQ(screenshot_taken("2025-03-14_18.22.05.png"), "2025-03-14 18:22:05");
  EXPECT_EQ(screenshot_taken("2025-03-14_18.22.05_2.png"), "2025-03-14 18:22:05");
  EXPECT_EQ(screenshot_taken("screenshot.png"), "");
  // The eleventh character has to be an underscore. A name of another shape gives an empty text,
  // not an error.
  EXPECT_EQ(screenshot_taken("2025-03-14-18.22.05.png"), "");
}

TEST(ByteRanges, AnswerEachFormOfTheHeader) {
  struct Case {
    std::string_view header;
    std::optional<std::pair<std::uint64_t, std::uint64_t>> range;  // first, length
  };
  constexpr std::uint64_t kSize = 1000;
  constexpr std::uint64_t kBig = 10 * 1024 * 1024;
  // Ends past the file are cut to its size: 990-5000 of 1000 bytes leaves 10, and the last 5000
  // bytes are all 1000. A start at the size still answers, with length 0. Of several ranges only
  // the first counts, so 1-2,7-8 gives two bytes from 1, while the reversed 5-1 refuses the whole
  // header.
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
    // The answer's two fields become a pair so that one comparison also covers the case without a
    // range.
    const auto pair = answer ? std::optional(std::pair(answer->first, answer->length)) : std::nullopt;
    EXPECT_EQ(pair, range) << header;
  }
  // Only a file larger than the limit shows it: on 1000 bytes, "bytes=100-" simply gives the
  // remaining 900.
  EXPECT_EQ(byte_range("bytes=0-", kBig)->length, 4 * 1024 * 1024) << "an open end gives at most 4 MiB";
  EXPECT_EQ(byte_range("bytes=0-", 0)->length, 0) << "nothing lies in an empty file";
}

class FolderListings : public TempFolderTest {};

TEST_F(FolderListings, FindEachEntryByItsWholeNameAndNoOtherName) {
  EXPECT_FALSE(FolderListing(folder / "missing").has("a")) << "a missing folder lists nothing";
  EXPECT_FALSE(FolderListing(folder).has("")) << "nor does an empty one";
  std::vector<std::string> names;
  // Every third name, from replay-0 on, ends in .zclip and the others in .json, so each number
  // exists with just one ending.
  for (int i = 0; i < 300; ++i) names.push_back(fmt::format("replay-{}.{}", i, i % 3 == 0 ? "zclip" : "json"));
  for (const auto& name : names) must(write_file(must(folder.child(name)), "x"));
  // Passing .zclip does not narrow what find returns: the loop below expects the .json names too.
  const FolderListing listing(folder, {".zclip"});
  for (const auto& name : names) {
    const auto* entry = listing.find(name);
    // ASSERT, not EXPECT, because the next line reads through the pointer.
    ASSERT_NE(entry, nullptr) << name;
    EXPECT_EQ(entry->name, name);
  }
  // Each name is a near miss: a number past the end, the wrong ending for its number, no ending,
  // or the first letter missing. Matching only part of a name would let one through.
  for (const std::string absent : {"replay-300.zclip", "replay-1.zclip", "replay-0.json", "replay-0", "eplay-0.zclip"})
    EXPECT_FALSE(listing.has(absent)) << absent;
}

class FrameNames : public TempFolderTest {};

TEST_F(FrameNames, CleanTheWantedNameAndSkipTakenAndReservedOnes) {
  EXPECT_EQ(FrameNameReservation(folder, "my clip.v2").name(), "my_clip_v2");
  // Each letter outside ASCII becomes one underscore, although it takes two bytes in UTF-8.
  EXPECT_EQ(FrameNameReservation(folder, "Grüße").name(), "Gr__e");
  // 79 letters and "-cut" make 83 characters; the name is cut to 80, which keeps only the hyphen.
  EXPECT_EQ(FrameNameReservation(folder, std::string(79, 'a') + "-cut").name(), std::string(79, 'a') + "-");

  // The .json takes "clip-cut" and the .mp4 takes "clip-cut-2", so either file alone blocks a
  // name.
  must(write_file(folder / "clip-cut.json", "{}"));
  must(write_file(folder / "clip-cut-2.mp4", ""));
  must(write_file(folder / "clip-cut-3.jpg", ""));
  // This one has a name because it must stay alive: no file called clip-cut-3 exists yet, so only
  // the living reservation pushes the next one on to clip-cut-4.
  const FrameNameReservation first(folder, "clip-cut");
  EXPECT_EQ(first.name(), "clip-cut-3") << "a leftover picture does not block a name";
  EXPECT_EQ(FrameNameReservation(folder, "clip-cut").name(), "clip-cut-4") << "while the first is still being made";
}

class MediaChangesAtOnce : public TempFolderTest {
 protected:
  static std::vector<std::string> names(const Path& folder) {
    std::vector<std::string> found;
    for (const auto& entry : entries_of(folder)) found.push_back(entry.name);
    return found;
  }
};

// Each kind's rename holds its side file, a named pipe, open while a delete of the same recording runs.
TEST_F(MediaChangesAtOnce, ARenameDuringADeleteLeavesNoSideFileBehind) {
  using namespace std::chrono_literals;
  struct Case {
    std::string_view kind;
    Path folder;
    std::string id;
    std::vector<std::string> files;  // in the delete's order; the side file goes after them
    std::function<Result<Json>(std::string_view, std::string_view)> rename;
    std::function<Result<Json>(std::string_view)> remove;
    // The error that a rename must give once the recording is deleted.
    std::string gone;
  };
  const auto game = base_dir() / ".minecraft";
  const Case cases[] = {
      {"clip",
       game / "quarlix" / "clips",
       "_minecraft/held",
       {"held.zclip", "held.png"},
       rename_clip,
       delete_clip,
       "clip info missing"},
      {"replay",
       game / "mirn" / "replays",
       "_minecraft/r/held",
       {"held.zclip", "held.png"},
       rename_replay,
       delete_replay,
       "held.zclip is gone"},
      {"frame",
       game / "mirn" / "frames",
       "_minecraft/held",
       {"held.mp4", "held.jpg"},
       rename_frame,
       delete_frame,
       "held.mp4 is gone"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.kind);
    must(create_directories(test.folder));
    for (const auto& name : test.files) must(write_file(must(test.folder.child(name)), "x"));
    const auto side_file = test.folder / "held.json";
    // The skip returns from the whole test, not just from this kind.
    if (!make_named_pipe(side_file)) GTEST_SKIP() << "named pipes are needed";

    // Both start as failures, so a thread that never stores its result is noticed by the ASSERTs
    // below.
    Result<Json> renamed = fail("not run");
    Result<Json> deleted = fail("not run");
    {
      auto renaming = must(start_thread([&] { renamed = test.rename(test.id, "New"); }));
      // Opening the pipe waits for the rename to read it; the rename then waits for what the test writes.
      auto writer = must(platform::File::open(side_file, platform::OpenMode::kTruncate));
      auto deleting = must(start_thread([&] { deleted = test.remove(test.id); }));
      // A delete that takes its turn waits for the rename and removes nothing meanwhile; one that does not is done
      // with the recording's files within a moment. Either way the rename is released after that moment.
      const auto last = must(test.folder.child(test.files.back()));
      // The result is ignored because running into the 300 ms is the expected outcome for a delete
      // that waits its turn.
      std::ignore = poll_until([&] { return !path_exists(last); }, 300ms, 1ms);
      must(writer.write(R"({"title": "Old"})"));
      // Closing the only writer gives the pipe its end of file, without which a reader that reads
      // to the end would keep waiting.
      writer.close();
    }
    ASSERT_TRUE(renamed) << renamed.error().text;
    ASSERT_TRUE(deleted) << deleted.error().text;
    // An empty folder shows that the rename did not write held.json again after the delete had
    // removed it.
    EXPECT_THAT(names(test.folder), testing::IsEmpty());
    EXPECT_EQ(error_of(test.rename(test.id, "Later")), test.gone) << "a deleted recording has nothing to name";
    // The refused rename must not leave a new side file either.
    EXPECT_THAT(names(test.folder), testing::IsEmpty());
  }
}

}  // namespace
}  // namespace mirn
