/*
 * Checks the path of a launcher failure from the hook to the report the interface can show.
 * write_crash_report stores the text in a file of its own and a short record in pending.json;
 * pending_crash joins the two again, and dismiss_crash removes only the record. crash_hook logs
 * each failure but writes a report just for the first in a process. Because the log also opens
 * once per process, the tests of the installed hook run in child processes that share the data
 * folder.
 */
#include "core/crash_reports.h"

#include <csignal>
#include "base/text.h"

#include "core/log.h"
#include "core/paths.h"
#include "core/threads.h"
#include "core/version.h"
#include "platform/clock.h"
#include "platform/machine.h"
#include "platform/subprocess.h"
#include "support/support.h"

namespace mirn {
namespace {

using CrashReportTest = TempFolderTest;

// Leaves out pending.json, which lies in the same folder, so the counts below are of reports
// alone.
std::vector<std::string> report_files() {
  std::vector<std::string> names;
  for (const auto& entry : entries_of(crash_dir())) {
    if (entry.name != "pending.json") names.push_back(entry.name);
  }
  return names;
}

TEST_F(CrashReportTest, WritesTheReportAndThePendingRecord) {
  const auto before = unix_time_ms();
  ASSERT_TRUE(write_crash_report("exit", "Closed.", "line one\nline twö"));

  const auto names = report_files();
  ASSERT_EQ(names.size(), 1);
  EXPECT_THAT(names[0], FullyMatches("launcher-[1-9][0-9]*\\.txt"));
  const auto file = crash_dir() / must(FileName::check(names[0]));
  EXPECT_EQ(must(read_file(file)), "line one\nline twö");

  const auto stored = must(read_file(pending_crash_path()));
  // The comparison as text fixes the order of the first members. The file path and the time are
  // checked after parsing, as they differ from run to run.
  EXPECT_THAT(stored, testing::StartsWith(R"({"kind":"exit","summary":"Closed.","file":)"));
  const auto record = json(stored);
  EXPECT_EQ(text_at(record, "file"), file.text());
  EXPECT_GE(integer_at(record, "at"), before);

  // The record on disk has no text. pending_crash reads it from the report file and adds it to the
  // reply, which keeps pending.json small.
  auto replied = record;
  replied["text"] = "line one\nline twö";
  EXPECT_EQ(pending_crash(), replied);
}

TEST_F(CrashReportTest, ANewReportReplacesThePendingOneAndKeepsTheOldFile) {
  ASSERT_TRUE(write_crash_report("exit", "first", "1"));
  // Gives the two reports different clock readings in milliseconds; two files are expected
  // afterwards, so their names must not collide.
  sleep_for(2ms);
  ASSERT_TRUE(write_crash_report("panic", "second", "2"));
  EXPECT_EQ(report_files().size(), 2);
  EXPECT_EQ(text_at(pending_crash(), "summary"), "second");
  EXPECT_EQ(text_at(pending_crash(), "text"), "2");
}

TEST_F(CrashReportTest, AReportThatCannotBeWrittenIsAnErrorAndNotPending) {
  // A file in the place of the folder makes the report impossible to store. No record may remain
  // then, or the launcher would point to a report that does not exist.
  must(write_file(crash_dir(), "a file where the folder belongs"));
  EXPECT_NE(error_of(write_crash_report("panic", "lost", "text")), "(no error)");
  EXPECT_TRUE(pending_crash().is_null());
}

TEST_F(CrashReportTest, RepliesWhatIsStoredAsLeniently) {
  // A record whose "file" is absent or not a string is replied unchanged, even when it is an
  // array. If "file" names something unreadable, "text" becomes empty and replaces the old "text"
  // in the record. Content that is not JSON counts as nothing pending.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"[]", "[]"},
      {R"({"kind":"exit"})", R"({"kind":"exit"})"},
      {R"({"file":7,"x":1})", R"({"file":7,"x":1})"},
      {R"({"file":"nowhere.txt","text":"old","at":1})", R"({"file":"nowhere.txt","text":"","at":1})"},
      {"{broken", "null"},
  };
  for (const auto& [stored, replied] : cases) {
    must(write_file(pending_crash_path(), stored));
    EXPECT_EQ(pending_crash(), json(replied)) << stored;
  }
}

TEST_F(CrashReportTest, DismissingForgetsTheRecordButNotTheReport) {
  EXPECT_TRUE(pending_crash().is_null());
  dismiss_crash();  // nothing pending: no failure
  ASSERT_TRUE(write_crash_report("exit", "s", "t"));
  dismiss_crash();
  // The record goes but the report stays on disk, so a player can still send it after closing the
  // message.
  EXPECT_FALSE(path_exists(pending_crash_path()));
  EXPECT_TRUE(pending_crash().is_null());
  EXPECT_EQ(report_files().size(), 1);
}

TEST_F(CrashReportTest, TheExitReportQuotesThePreviousLog) {
  // The exit report is written by the start after the failure, so it quotes the log of the
  // previous run and not the current one.
  must(write_file(logs_dir() / "launcher-prev.log", "2026/01/02 03:04:05 last words\n"));
  write_exit_report();
  const auto pending = pending_crash();
  EXPECT_EQ(text_at(pending, "kind"), "exit");
  EXPECT_EQ(text_at(pending, "summary"), "The launcher was closed unexpectedly last time.");
  EXPECT_EQ(text_at(pending, "text"),
            fmt::format("Mirn Client {} - the launcher was closed unexpectedly (no clean exit).\n{}\n\n--- last lines "
                        "of the previous launcher.log ---\n2026/01/02 03:04:05 last words\n",
                        launcher_version(), system_summary_line()));
}

TEST(SystemSummaryLine, NamesTheSystemTheProcessorsAndTheArchitecture) {
  // The variable belongs to the whole process, so it is restored at the end for the tests that
  // follow.
  const auto saved = platform::environment_variable("OS");
  platform::set_environment_variable("OS", "Windows_NT");
  EXPECT_EQ(system_summary_line(), fmt::format("Windows_NT · {} threads · x86_64", platform::processor_count()));
  // Without the variable the name is empty but its separator stays, so the line begins with a
  // space.
  platform::set_environment_variable("OS", std::nullopt);
  EXPECT_EQ(system_summary_line(), fmt::format(" · {} threads · x86_64", platform::processor_count()));
  platform::set_environment_variable("OS", saved);
}

// The log and the once-per-process report are the process's own, so one test covers both.
TEST_F(CrashReportTest, TheHookLogsEveryFailureAndReportsTheFirst) {
  must(create_directories(logs_dir()));
  const auto log_file = logs_dir() / "launcher.log";
  open_log_file(log_file);
  log_line("");
  log_line("before\nwithout stamp");
  // The log opens once per process; a repeated run finds it in the folder of the first, which is gone.
  if (const auto text = read_file(log_file); !text || !contains(*text, "before"))
    GTEST_SKIP() << "another test opened the log first";

  // A second call must neither switch files nor create the new one.
  open_log_file(folder / "second.log");  // the first log stays
  EXPECT_FALSE(path_exists(folder / "second.log"));

  // 251 characters, longer than the 200 a summary may have. The log has to hold the line in full,
  // and its run of y makes it easy to detect in the report.
  const auto long_line = std::string(150, 'x') + std::string(100, 'y') + "ö";
  crash_hook("src/a.cpp:1:2\r\nfirst failure's message");
  crash_hook(long_line);

  const auto log = must(read_file(log_file));
  const auto lines = split_lines(log);
  ASSERT_GE(lines.size(), 5);
  const auto* const stamp = "[0-9]{4}/[0-9]{2}/[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2} ";
  EXPECT_THAT(std::string(lines[0]), FullyMatches(fmt::format("{}", stamp)));
  EXPECT_THAT(std::string(lines[1]), FullyMatches(fmt::format("{}before", stamp)));
  EXPECT_EQ(lines[2], "without stamp");
  EXPECT_THAT(std::string(lines[3]), FullyMatches(fmt::format("{}crash: src/a.cpp:1:2", stamp)));
  EXPECT_EQ(lines[4], "first failure's message");
  EXPECT_EQ(std::ranges::count_if(lines, [](auto line) { return contains(line, " crash: "); }), 2);
  EXPECT_TRUE(contains(log, " crash: " + long_line + "\n"));

  // Two failures, one report: the later ones are often results of the first, which must not be
  // overwritten by them.
  ASSERT_EQ(report_files().size(), 1);
  const auto pending = pending_crash();
  EXPECT_EQ(text_at(pending, "kind"), "panic");
  EXPECT_EQ(text_at(pending, "summary"), "src/a.cpp:1:2");
  const auto& text = text_at(pending, "text");
  // The report keeps the description as it came, with its \r\n, while the summary above ends
  // before it.
  EXPECT_THAT(text, testing::StartsWith(fmt::format("Mirn Client {} - launcher error in thread 'unnamed'\n{}\n\n"
                                                    "src/a.cpp:1:2\r\nfirst failure's message\n\n",
                                                    launcher_version(), system_summary_line())));
  // The log's tail ends with this failure's own entry.
  EXPECT_THAT(text, testing::HasSubstr("\n\n--- launcher.log ---\n"));
  EXPECT_THAT(text.substr(text.find("--- launcher.log ---")), testing::HasSubstr("crash: src/a.cpp:1:2"));
  // The run of y belongs to the second failure. Its absence shows that the report was not extended
  // or rewritten afterwards.
  EXPECT_THAT(text, testing::Not(testing::HasSubstr("yyy")));
}

constexpr std::string_view kCrashRole = "MIRN_TEST_CRASH";

// Started by the test below with a fresh data folder: installs the hook as start-up does and then fails.
TEST(CrashChild, PlaysItsRole) {
  const auto role = platform::environment_variable(kCrashRole);
  if (!role) GTEST_SKIP() << "only a child started by another test plays a role";
  must(create_directories(logs_dir()));
  open_log_file(logs_dir() / "launcher.log");
  // Installed after the log is open, so that a failure finds a log to write to and to quote.
  install_crash_hook();
  log_line("before the failure");
  if (*role == "exception") {
    // The exception leaves the thread's function uncaught, which ends in std::terminate; the hook
    // has to act before the process is gone.
    must(start_thread([] { throw std::runtime_error("src/x.cpp:3:4\nno such thing"); }));
  } else {
    std::raise(SIGSEGV);
  }
  platform::exit_process(0);
}

TEST_F(CrashReportTest, TheInstalledHookHearsOfExceptionsAndFaults) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"exception", "src/x.cpp:3:4"},
      {"fault", "SIGSEGV (segmentation fault)"},
  };
  for (const auto& [role, summary] : cases) {
    // Removes the record of the case before; otherwise a child that reported nothing could pass
    // with the old one.
    dismiss_crash();
    auto child = must(platform::spawn({.program = must(platform::executable_path()),
                                       .arguments = {"--gtest_filter=CrashChild.PlaysItsRole"},
                                       .environment = {{std::string(kCrashRole), std::string(role)}}}));
    // The record and the log are complete only once the child has ended. How it ended is not
    // checked, just what it left behind.
    child.process->wait();
    const auto pending = pending_crash();
    EXPECT_EQ(text_at(pending, "kind"), "panic") << role;
    EXPECT_THAT(text_at(pending, "summary"), testing::StartsWith(summary));
    EXPECT_THAT(text_at(pending, "text"), testing::HasSubstr("before the failure"));
    EXPECT_THAT(must(read_file(logs_dir() / "launcher.log")), testing::HasSubstr(fmt::format("crash: {}", summary)));
  }
}

TEST(CrashSummary, IsTheFirstLineCutTo200Characters) {
  // 199 x and "ö" make 200 characters but 201 bytes. The cut keeps the "ö" whole and drops the
  // "ü", so the limit counts characters and does not split one. The other cases show that \r is
  // removed only in front of \n.
  const auto long_line = std::string(199, 'x') + "öü";
  const std::pair<std::string, std::string> cases[] = {
      {"one line", "one line"},
      {"first\nsecond", "first"},
      {"first\r\nsecond", "first"},
      {"ends in\r", "ends in\r"},
      {"\nsecond", ""},
      {"", ""},
      {long_line, std::string(199, 'x') + "ö"},
  };
  for (const auto& [description, summary] : cases) EXPECT_EQ(crash_summary(description), summary) << description;
}

}  // namespace
}  // namespace mirn
