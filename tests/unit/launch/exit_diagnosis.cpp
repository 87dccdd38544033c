/*
 * Checks how the end of a game run is judged and described: a bounded tail of the log is read,
 * that tail, the exit code and the stop flag decide whether it was a crash, and a report is built
 * and matched to a diagnostic. The file tests write real logs into a temporary folder, since the
 * size limit, the cut and the file's age matter there. The remaining tests pass strings and JSON
 * directly, so they need no folder. A log tail is optional throughout, and an absent one is a case
 * of its own.
 */
#include "launch/exit_diagnosis.h"

#include "base/text.h"
#include "core/files.h"
#include "platform/clock.h"
#include "support/support.h"

namespace mirn {
namespace {

using testing::HasSubstr;
using testing::Not;

class ExitDiagnosisTest : public TempFolderTest {
 protected:
  // Each call overwrites the same latest.log, so a test must finish with one log before it asks
  // for the next.
  Path log_with(std::string_view text) {
    const auto log = folder / "latest.log";
    must(write_file(log, text));
    return log;
  }
};

TEST_F(ExitDiagnosisTest, LooksOnlyAtTheEndsOfALongLog) {
  // A crash early in a long run no longer counts once the game stopped cleanly at its end.
  const auto early_crash = "---- Minecraft Crash Report ----\n" + std::string(200'000, 'x') + "\n/INFO]: Stopping!\n";
  // The crash header lies more than 200,000 bytes before the end, outside the bytes read here, so
  // only the clean stop is seen. The second log has both marks inside the tail, where the crash
  // after the stop decides.
  EXPECT_TRUE(log_tail_is_clean(read_file_tail(log_with(early_crash), kCrashCheckBytes)));
  const auto late_crash = std::string(200'000, 'x') + "/INFO]: Stopping!\n#@!@# Game crashed!";
  EXPECT_FALSE(log_tail_is_clean(read_file_tail(log_with(late_crash), kCrashCheckBytes)));

  const auto tail = report_log_tail(log_with("START" + std::string(200'000, 'y') + "END"));
  ASSERT_TRUE(tail);
  // A plain ASCII log can be cut at any byte, so the tail has exactly the full size, and START is
  // gone.
  EXPECT_EQ(tail->size(), kReportLogBytes);
  EXPECT_TRUE(tail->ends_with("END"));
}

TEST_F(ExitDiagnosisTest, KeepsTheReportTailWhenTheCutSplitsACharacter) {
  // With five bytes after the last "ü", the cut falls between the two bytes of one.
  std::string text;
  while (text.size() < kReportLogBytes + 10) text += "ü";
  text += "tail!";
  const auto tail = report_log_tail(log_with(text));
  ASSERT_TRUE(tail);
  EXPECT_TRUE(is_valid_utf8(*tail));
  EXPECT_TRUE(tail->starts_with("ü"));
  // The limit is even, so the loop stops at kReportLogBytes + 10 and the whole text has 15 bytes
  // more than the limit. Offset 15 is the second byte of a "ü"; dropping that stray byte leaves
  // one less than the limit.
  EXPECT_EQ(tail->size(), kReportLogBytes - 1);
  EXPECT_TRUE(tail->ends_with("ütail!"));
  // Broken bytes elsewhere still leave the tail out.
  EXPECT_EQ(report_log_tail(log_with("ok\xff"
                                     "end")),
            std::nullopt);
  EXPECT_EQ(report_log_tail(folder / "missing.log"), std::nullopt);
}

TEST_F(ExitDiagnosisTest, TheReportTailHoldsNoSessionOfAnOldVersion) {
  // A 1.7 game that crashes at once: its short log still holds the session line.
  const auto tail =
      report_log_tail(log_with("[Client thread/INFO]: Setting user: Steve\r\n"
                               "[Client thread/INFO]: (Session ID is token:eyJ.secret:5c6d)\r\n"
                               "#@!@# Game crashed!\r\n"));
  // Only the part between "token:" and the next colon is replaced, here "eyJ.secret". The id after
  // it and the CRLF line ends stay as they were.
  ASSERT_TRUE(tail);
  EXPECT_EQ(*tail,
            "[Client thread/INFO]: Setting user: Steve\r\n"
            "[Client thread/INFO]: (Session ID is token:[redacted]:5c6d)\r\n"
            "#@!@# Game crashed!\r\n");
}

TEST_F(ExitDiagnosisTest, AnEarlierRunsLogCountsAsMissing) {
  const auto game_dir = folder / "game";
  must(write_file(game_dir / "logs" / "latest.log", "/INFO]: Stopping!"));
  // The second argument is the start of the run. A start one minute ago makes the new file count,
  // a start one minute ahead makes the same file too old, and with 0 only the absence of the file
  // matters.
  EXPECT_EQ(game_latest_log(game_dir, system_time_ms() - 60'000), game_dir / "logs" / "latest.log");
  EXPECT_EQ(game_latest_log(game_dir, system_time_ms() + 60'000), std::nullopt);
  EXPECT_EQ(game_latest_log(folder / "none", 0), std::nullopt);
}

TEST(ExitDiagnosis, TellsACrashByCodeLogAndStop) {
  const std::optional<std::string> clean = "[main/INFO]: x\n[Render thread/INFO]: Stopping!\n";
  const std::optional<std::string> crashed = "/INFO]: Stopping!\n---- Minecraft Crash Report ----\n";
  // Code 0 or a cancelled run is no crash, even with a crash report in the log. Otherwise only a
  // clean tail clears the run: an empty tail counts as a crash just as a missing one does, and a
  // large negative code with a clean tail does not.
  const struct {
    std::int32_t code;
    std::optional<std::string> tail;
    bool cancelled;
    bool crash;
  } cases[] = {
      {0, crashed, false, false},          {0, std::nullopt, false, false}, {1, clean, false, false},
      {1, crashed, false, true},           {1, std::nullopt, false, true},  {1, std::string(), false, true},
      {-1, crashed, true, false},          {1, std::nullopt, true, false},  {-1073741819, clean, false, false},
      {-1073741819, crashed, false, true},
  };
  for (const auto& [code, tail, cancelled, crash] : cases)
    EXPECT_EQ(exit_is_crash(code, tail, cancelled), crash) << code << " " << tail.value_or("(none)");
}

TEST(ExitDiagnosis, BuildsTheReportFromTheCodeTheLinesAndTheLog) {
  // The 5 is not a string, so it becomes an empty line instead of shifting or ending the list.
  EXPECT_EQ(crash_report_text(-1073741819, json(R"(["a", 5, "b"])"), "log end"),
            "Minecraft exit code -1073741819\na\n\nb\nlog end");
  EXPECT_EQ(crash_report_text(1, json("[]"), std::nullopt), "Minecraft exit code 1\n");
  EXPECT_EQ(exit_line(0), "Minecraft closed");
  EXPECT_EQ(exit_line(-1), "Minecraft exited: exit status -1");
}

TEST(ExitDiagnosis, MatchesTheWholeReportAndKeepsItsEndInTheDetails) {
  const auto report = "Minecraft exit code 1\njava.lang.OutOfMemoryError: Java heap space\n" +
                      std::string(40'000, 'z') + "\nthe last line";
  const auto diagnostic = crash_diagnostic(report, json("[]"));
  EXPECT_EQ(text_at(diagnostic, "code"), "memory");
  EXPECT_EQ(text_at(diagnostic, "fix"), "memory");
  EXPECT_TRUE(text_at(diagnostic, "details").ends_with("the last line"));
  // The error that gave the code "memory" is absent from the details, which shows that matching
  // runs before the text is shortened from the front.
  EXPECT_THAT(text_at(diagnostic, "details"), Not(HasSubstr("OutOfMemoryError")));
  EXPECT_EQ(member(diagnostic, "modSuggestions"), json("[]"));
  // The key follows the diagnostic's own.
  EXPECT_EQ(std::prev(diagnostic.end()).key(), "modSuggestions");
}

TEST(ExitDiagnosis, SuggestsUpToThreeEnabledModsThatTheReportNames) {
  const auto mods = json(R"([
    {"id": "sodium", "slug": "sodium", "name": "Sodium", "file": "sodium.jar", "enabled": true},
    {"id": "lithium", "name": "Lithium", "file": "lithium.jar", "enabled": false},
    {"id": "iris", "name": "Iris", "file": "iris.jar", "enabled": true, "locked": true},
    "not a mod",
    {"id": "", "slug": "fabric-api", "enabled": true},
    {"id": "modmenu", "file": "modmenu.jar", "enabled": true},
    {"id": "entityculling", "file": "e.jar", "enabled": true}
  ])");
  const auto report = "Caused by: Sodium failed; lithium, iris, fabric-api, modmenu and entityculling too";
  // Results follow the order of the list. The disabled lithium, the locked iris and the bare
  // string give nothing; the entry with an empty id is found by its slug and gets null for the
  // file and name it lacks. With modmenu that makes three, so entityculling is left out although
  // the report names it.
  EXPECT_EQ(suggest_culprit_mods(report, mods), json(R"([
    {"file": "sodium.jar", "name": "Sodium", "reason": "Named in the Fabric error"},
    {"file": null, "name": null, "reason": "Named in the Fabric error"},
    {"file": "modmenu.jar", "name": null, "reason": "Named in the Fabric error"}
  ])"));
  EXPECT_EQ(suggest_culprit_mods("nothing here", mods), json("[]"));
  EXPECT_EQ(suggest_culprit_mods(report, json("{}")), json("[]"));
}

}  // namespace
}  // namespace mirn
