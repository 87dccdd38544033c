/*
 * Checks how the ffmpeg program is found and how its text output is read. The search rules are
 * tested for both systems as plain text, whereas the finding tests run copies of a small test
 * program placed in temporary folders and on PATH.
 */
#include "media/encoder.h"

#include "core/paths.h"
#include "platform/child.h"
#include "support/support.h"

namespace mirn {
namespace {

using testing::ElementsAre;

TEST(EncoderSearch, TakesAbsoluteFoldersOfPathButTheLaunchersOwn) {
  // Relative and empty parts are dropped, and a semicolon inside quotes does not split. The
  // launcher's own folder is recognised despite other letter case, forward slashes or a trailing
  // separator.
  const auto windows = encoder_search_folders(
      platform::kWindowsEncoder,
      R"(C:\Tools;relative\bin;;"D:\My;Folder";C:\PROGRAM FILES\Mirn\;\\server\share;c:/program files/mirn)",
      R"(C:\Program Files\Mirn)");
  EXPECT_THAT(windows, ElementsAre(R"(C:\Tools)", R"(D:\My;Folder)", R"(\\server\share)"));

  EXPECT_THAT(encoder_search_folders(platform::kLinuxEncoder, "/usr/bin:bin::/opt/Mirn/:/opt/mirn", "/opt/Mirn"),
              ElementsAre("/usr/bin", "/opt/mirn"))
      << "Linux names keep their letter case";
}

TEST(EncoderOutput, ReadsFailuresAndLengths) {
  // The last two lines are given, newest first. Windows line ends are stripped.
  EXPECT_EQ(encoder_failure_lines("one\ntwo\r\nA\nB\n"), "B | A");
  EXPECT_EQ(encoder_failure_lines("only"), "only");
  EXPECT_EQ(encoder_failure_lines(""), "");

  // One minute and 5.32 seconds make 65.32.
  EXPECT_EQ(parse_duration("  Duration: 00:01:05.32, start: 0.000000, bitrate: 1 kb/s"), 65.32);
  EXPECT_EQ(parse_duration("Duration: 01:00:00.5"), 3600.5);
  EXPECT_EQ(parse_duration("Duration: N/A, bitrate: N/A"), std::nullopt);
  EXPECT_EQ(parse_duration("no length here"), std::nullopt);
  EXPECT_EQ(encoder_time(1.5), "1.500");
}

class EncoderFinding : public TempFolderTest {
 protected:
  /// A copy of the test child, which answers "-version" like an encoder.
  Path encoder_in(const Path& folder) {
    const auto file = must(folder.child(platform::encoder_target().ffmpeg_executable));
    must(create_directories(folder));
    must(copy_file(test_child_program(), file));
    must(platform::make_executable(file));
    return file;
  }

  void use_path(const std::vector<Path>& folders) {
    std::vector<std::string> texts;
    for (const auto& folder : folders) texts.push_back(folder.text());
    platform::set_environment_variable("PATH",
                                       join(texts, std::string(1, platform::encoder_target().search_path_separator)));
  }

  // PATH belongs to the whole process, so later tests need it back. The value is saved when the
  // fixture is built, before a test can change it.
  ~EncoderFinding() override { platform::set_environment_variable("PATH", saved_path_); }

  std::string saved_path_ = platform::environment_variable("PATH").value_or("");
};

TEST_F(EncoderFinding, PassesOverBrokenCandidatesAndSearchesAgainOnceTheFoundOneIsGone) {
  platform::set_environment_variable("LOCALAPPDATA", std::nullopt);
  const auto tools = encoder_in(data_dir() / "tools");
  // A file named "broken" beside the copy makes it fail when run, which lets a test break and
  // repair a candidate without replacing it.
  must(write_file(data_dir() / "tools" / "broken", ""));
  const auto first = encoder_in(folder / "first");
  const auto second = encoder_in(folder / "second");
  use_path({folder / "missing", folder / "first", folder / "second"});

  EXPECT_EQ(find_ffmpeg(), first) << "the tools folder's answers 1";
  must(remove_file_if_present(data_dir() / "tools" / "broken"));
  EXPECT_EQ(find_ffmpeg(), first) << "a kept find is not run again";

  must(platform::remove_file(first));
  // With the kept find deleted, the search starts over. The repaired tools folder now wins over
  // the working copy in second, so it comes before PATH.
  EXPECT_EQ(find_ffmpeg(), tools);
  must(platform::remove_file(tools));
  must(write_file(folder / "second" / "broken", ""));
  // The only copy left is the broken one in second.
  EXPECT_EQ(find_ffmpeg(), std::nullopt);
  EXPECT_EQ(error_of(run_frame_ffmpeg({"-version"})), "FFMPEG_MISSING");
}

}  // namespace
}  // namespace mirn
