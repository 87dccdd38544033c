/*
 * Tests the platform's file calls on real files in a temporary folder: renames, directory
 * listings, times, error causes, long names and open files. Most tests create their files, make
 * one call and then read back both the result and what must have stayed untouched. Replacing a
 * file is also tested under a concurrent reader, which must never meet a missing, short or mixed
 * file. Expectations differ by system only where links are concerned.
 */
#include "platform/files.h"

#include <thread>

#include "platform/clock.h"
#include "platform/machine.h"
#include "support/support.h"

namespace mirn {
namespace {

using platform::OpenMode;

class FilesTest : public TempFolderTest {
 protected:
  Path file(std::string_view name, std::string_view bytes) {
    const auto path = must(folder.child(name));
    must(write_file(path, bytes));
    return path;
  }
};

TEST_F(FilesTest, RenameReplacingSwapsInTheNewFile) {
  const auto from = file("new.json", "new");
  const auto to = file("config.json", "old");
  must(platform::rename_replacing(from, to));
  EXPECT_EQ(must(read_file(to)), "new");
  EXPECT_FALSE(path_exists(from));
  // The first rename used up the source, so this one fails, and the target must survive the
  // failure unchanged.
  EXPECT_TRUE(failed_with(platform::rename_replacing(from, to), Cause::kNotFound));
  EXPECT_EQ(must(read_file(to)), "new");
}

TEST_F(FilesTest, ReadersOfAReplacedFileSeeTheOldOrTheNewWhole) {
  const auto target = file("settings.json", std::string(4096, 'a'));
  // A joining thread: a failed step in the loop below must end the reader, not the whole program.
  std::jthread reader([&](const std::stop_token& stop) {
    while (!stop.stop_requested()) {
      const auto bytes = read_file(target);
      ASSERT_TRUE(bytes) << bytes.error().text;
      // Checked before front() is called, which needs at least one byte. A file cut short fails
      // here; one mixed from two rounds has the full size and fails on the next line, where a
      // second letter is found.
      ASSERT_EQ(bytes->size(), 4096U);
      ASSERT_EQ(bytes->find_first_not_of(bytes->front()), std::string::npos);
      // Like any real reader it lets go between reads: where the system lacks the rename that replaces an open
      // file, the classic one waits for such a moment.
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  // Neighbouring rounds write different letters, 'z' in round 25 and 'a' again in round 26, so a
  // mixture would be visible. After the loop the reader's destructor asks it to stop and joins it,
  // while target, declared earlier, still exists.
  for (int round = 0; round < 200; ++round) {
    const auto draft = file("settings.json.tmp", std::string(4096, static_cast<char>('a' + round % 26)));
    must(platform::rename_replacing(draft, target));
  }
}

TEST_F(FilesTest, RenameToNewRefusesATakenName) {
  const auto from = file("a", "a");
  const auto to = file("b", "b");
  // The counterpart of rename_replacing: a taken name is an error, and both files keep their
  // contents.
  EXPECT_TRUE(failed_with(platform::rename_to_new(from, to), Cause::kAlreadyExists));
  EXPECT_EQ(must(read_file(from)), "a");
  EXPECT_EQ(must(read_file(to)), "b");

  const auto source = folder / "folder";
  must(platform::create_directory(source));
  must(platform::rename_to_new(source, folder / "moved"));
  EXPECT_TRUE(is_directory(folder / "moved"));
  EXPECT_TRUE(failed_with(platform::create_directory(folder / "moved"), Cause::kAlreadyExists));
}

TEST_F(FilesTest, ListDirectoryDescribesEachEntry) {
  // Windows makes no links, so there only the file and the folder are listed.
  const bool links = platform::game_target().os_name != "windows";
  file("data.bin", "12345");
  must(platform::create_directory(folder / "sub folder"));
  must(platform::create_link(folder / "link", (folder / "sub folder").text()));
  must(platform::create_link(folder / "dangling", (folder / "gone").text()));

  auto entries = must(platform::list_directory(folder));
  // The system lists entries in no promised order, while the comparison below goes by index.
  std::ranges::sort(entries, std::less(), &platform::DirectoryEntry::name);
  struct Expected {
    std::string name;
    platform::FileKind kind;
    bool is_link;
  };
  // The kind is that of the link's target, so a link to a folder counts as a directory and one
  // that leads nowhere as kOther. The rows must stay sorted by name.
  std::vector<Expected> expected{{"dangling", platform::FileKind::kOther, true},
                                 {"data.bin", platform::FileKind::kFile, false},
                                 {"link", platform::FileKind::kDirectory, true},
                                 {"sub folder", platform::FileKind::kDirectory, false}};
  std::erase_if(expected, [&](const Expected& entry) { return entry.is_link && !links; });
  // Ends the test on a mismatch, since the loop below would otherwise index past the end of a
  // shorter listing.
  ASSERT_EQ(entries.size(), expected.size());
  for (std::size_t index = 0; index < expected.size(); ++index) {
    const auto& entry = entries[index];
    EXPECT_EQ(entry.name, expected[index].name);
    EXPECT_EQ(entry.path, must(folder.child(entry.name)));
    EXPECT_EQ(entry.kind, expected[index].kind) << entry.name;
    EXPECT_EQ(entry.is_link, expected[index].is_link) << entry.name;
    // Only this entry has a size known beforehand; what a folder reports depends on the file
    // system.
    if (entry.name == "data.bin") {
      EXPECT_EQ(entry.size, 5U);
    }
  }
  EXPECT_TRUE(failed_with(platform::list_directory(folder / "gone"), Cause::kNotFound));
  if (!links) return;

  // Removing a link to a folder leaves the folder.
  must(platform::remove_directory(folder / "link"));
  EXPECT_TRUE(is_directory(folder / "sub folder"));
  // The link goes although its target does not exist, so the call must act on the link itself.
  must(platform::remove_directory(folder / "dangling"));
}

TEST_F(FilesTest, ModifiedTimeKeepsItsFraction) {
  bool fraction = false;
  // The system's clock, since tests that advance the launcher's own clock do not move the file system's.
  const auto before =
      std::chrono::duration_cast<Milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  // One file may happen to fall on a whole second, so up to five are tried, each under a new name.
  // A time of 7'000'000'000 ns leaves 0 and goes on, 7'250'000'000 leaves 250'000'000 and ends the
  // loop.
  for (int round = 0; round < 5 && !fraction; ++round) {
    const auto info = must(platform::file_info(file("f" + std::to_string(round), "x")));
    EXPECT_NEAR(static_cast<double>(info.modified_ms()), static_cast<double>(before), 5000.0);
    fraction = info.modified_ns % 1'000'000'000 != 0;
  }
  EXPECT_TRUE(fraction) << "file times are cut to whole seconds";
}

TEST_F(FilesTest, ErrorsGiveTheSystemsMessageAndCause) {
  const auto missing = platform::file_info(folder / "missing");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().cause, Cause::kNotFound);
  // Both Windows and the POSIX systems use number 2 for a file that is not found, so one ending
  // fits them all.
  EXPECT_THAT(missing.error().text, testing::EndsWith(" (os error 2)"));

  const auto taken = platform::File::open(file("taken", ""), OpenMode::kCreateNew);
  EXPECT_TRUE(failed_with(taken, Cause::kAlreadyExists));
  EXPECT_THAT(error_of(taken), IsOsErrorText());
}

// Windows needs its long form past 260 characters, and UTF-16 for every letter beyond ASCII.
TEST_F(FilesTest, LongAndNonAsciiPathsWork) {
  auto deep = folder;
  // A level adds 59 bytes of UTF-8 and a separator, so six add 360 bytes. Counted in UTF-16 that
  // is 55 units each, 330 in all, still past the 260 of Windows.
  for (int level = 0; level < 6; ++level) deep = must(deep.child("Überordner 日本 " + std::string(40, 'x')));
  ASSERT_GT(deep.text().size(), 300U);
  must(create_directories(deep));
  const auto path = must(deep.child("données.json"));
  must(write_file(path, "{}"));
  EXPECT_EQ(must(read_file(path)), "{}");
  EXPECT_EQ(must(platform::file_info(path)).size, 2U);
  EXPECT_EQ(must(platform::list_directory(deep)).at(0).name, "données.json");
  // Both sides are made canonical, since the temporary folder may itself be reached through a
  // link.
  EXPECT_EQ(must(platform::canonical_path(path)), must(platform::canonical_path(deep)) / "données.json");
  must(platform::rename_replacing(path, deep / "moved"));
  EXPECT_TRUE(is_file(deep / "moved"));
  // Removes the topmost of the six levels, and with it the whole chain below.
  must(remove_tree(must(folder.child("Überordner 日本 " + std::string(40, 'x')))));
  EXPECT_TRUE(must(platform::list_directory(folder)).empty());
}

TEST_F(FilesTest, FileReadsWritesAndSeeks) {
  auto written = must(platform::File::open(folder / "f", OpenMode::kCreateNew));
  must(written.write("0123456789"));
  must(written.sync());
  written.close();
  auto appended = must(platform::File::open(folder / "f", OpenMode::kAppend));
  must(appended.write("ab"));
  // Opened while the appending file is still open: its two bytes must already be visible, without
  // a sync or close.
  auto read = must(platform::File::open(folder / "f", OpenMode::kRead));
  EXPECT_EQ(must(read.size()), 12U);
  // Ten digits and "ab" make 12 bytes, so from 8 on there are four left. The read returns 4
  // although the buffer holds 16, and the next one returns 0 for the end of the file.
  must(read.seek(8));
  std::array<char, 16> buffer{};
  EXPECT_EQ(std::string(buffer.data(), must(read.read(buffer))), "89ab");
  EXPECT_EQ(must(read.read(buffer)), 0U);
}

}  // namespace
}  // namespace mirn
