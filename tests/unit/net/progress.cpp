/*
 * Checks which progress steps reach the UI as scripts, first for emit_status alone and then for
 * downloads whose files are already in place. The recorder is emptied before the part under test,
 * so the counts cover only that part.
 */
#include "core/files.h"
#include "game/status.h"
#include "net/download.h"
#include "support/support.h"
#include "support/ui_recorder.h"

namespace mirn {
namespace {

class ProgressTest : public TempFolderTest {
 protected:
  UiRecorder recorder;
};

TEST_F(ProgressTest, StatusDropsRepeatsAndQuickStepsButNeverTheLast) {
  recorder.take();
  emit_status("Stage", 1, 3);
  emit_status("Stage", 2, 3);  // within 50 ms of the one before
  emit_status("Stage", 1, 3);  // no larger than the last sent
  emit_status("Stage", 3, 3);
  emit_status("Stage", 3, 3);
  // A new stage is sent at once, although it follows within 50 ms and its count is lower.
  emit_status("Other", 1, 3);
  const auto scripts = recorder.take_scripts();
  ASSERT_EQ(scripts.size(), 3U);
  EXPECT_THAT(scripts[0], testing::HasSubstr(R"({"stage":"Stage","done":1,"total":3})"));
  EXPECT_THAT(scripts[1], testing::HasSubstr(R"({"stage":"Stage","done":3,"total":3})"));
  EXPECT_THAT(scripts[2], testing::HasSubstr(R"("stage":"Other")"));
}

TEST_F(ProgressTest, VerifiedFilesNeedNoRequestAndCountToTheTotal) {
  std::vector<DownloadTask> tasks;
  for (int i = 0; i < 40; i++) {
    auto path = must(folder.child(fmt::format("{}.bin", i)));
    // "present" has the 7 bytes the task asks for, and with an empty digest the size alone
    // decides.
    must(write_file(path, "present"));
    // Nothing listens on port 1, so any request would fail the run.
    tasks.push_back({"http://127.0.0.1:1/never", path, "", 7});
  }
  recorder.take();
  must(download_parallel_assets(tasks));
  const auto scripts = recorder.take_scripts();
  ASSERT_FALSE(scripts.empty());
  EXPECT_THAT(scripts.back(), testing::HasSubstr(R"({"stage":"Downloading assets","done":40,"total":40})"));

  // This callback sends one script per file, 40 for 40, whereas emit_status may drop quick steps;
  // that is why only the last script is checked above.
  must(download_parallel(tasks, 3, status_event_progress("Downloading Java")));
  EXPECT_EQ(recorder.take_scripts().size(), 40U);
}

}  // namespace
}  // namespace mirn
