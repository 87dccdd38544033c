/*
 * Checks cancellation from the token up to whole process trees. A CancelScope installs a token for
 * the current thread, check_cancelled reads the innermost one, and run_cancellable ends the
 * program it started once that token is set. The test program starts itself as the child, with an
 * environment variable that chooses its role.
 */
#include "core/cancel.h"

#include <cstdio>

#include "base/text.h"
#include "core/cancellable_process.h"
#include "core/threads.h"
#include "platform/subprocess.h"
#include "support/support.h"

namespace mirn {
namespace {

TEST(CancelToken, OnlyTheInstalledTokenCounts) {
  EXPECT_TRUE(check_cancelled());
  const CancelToken outer;
  const CancelToken inner;
  {
    const CancelScope a(outer);
    {
      const CancelScope b(inner);
      // The outer token is set while the inner one is installed, so the check still passes; only
      // the innermost scope is asked.
      outer.cancel();
      EXPECT_TRUE(check_cancelled());
      {
        // An empty scope hides the tokens around it, for work that must finish even after a
        // cancellation.
        const CancelScope off(std::nullopt);
        inner.cancel();
        EXPECT_TRUE(check_cancelled());
        EXPECT_FALSE(current_cancel_token());
      }
      EXPECT_EQ(error_of(check_cancelled()), "cancelled");
    }
    // Leaving the inner scope brings the outer token back, with the cancellation it received in
    // the meantime.
    EXPECT_TRUE(failed_with(check_cancelled(), Cause::kCancelled));
    EXPECT_TRUE(current_cancel_token()->is_cancelled());
  }
  EXPECT_TRUE(check_cancelled());
  EXPECT_FALSE(current_cancel_token());
}

TEST(CancelToken, IsSharedWithWorkersButNotWithOtherThreads) {
  const CancelToken token;
  const CancelScope scope(token);
  token.cancel();
  // Starts as true so that a thread that never ran would fail the test. The thread handle below is
  // a temporary that joins at the end of its statement, so the flag can be read right after.
  bool stranger_cancelled = true;
  must(start_thread([&] { stranger_cancelled = !check_cancelled(); }));
  EXPECT_FALSE(stranger_cancelled);
  EXPECT_EQ(error_of(run_parallel(4, 2, [](std::size_t) { return check_cancelled(); })), "cancelled");
}

// The test program starts itself as the program to run, in one of these roles.
constexpr std::string_view kRoleVariable = "MIRN_TEST_CHILD";
constexpr std::string_view kPidFileVariable = "MIRN_TEST_PID_FILE";

// The filter limits the child to the one test that plays roles; without it the child would run the
// whole suite.
platform::Command child_command(std::string_view role, std::vector<std::pair<std::string, std::string>> extra = {}) {
  extra.emplace_back(kRoleVariable, role);
  return {.program = must(platform::executable_path()),
          .arguments = {"--gtest_filter=CancellableChild.PlaysItsRole"},
          .environment = std::move(extra)};
}

TEST(CancellableChild, PlaysItsRole) {
  const auto role = platform::environment_variable(kRoleVariable);
  if (!role) GTEST_SKIP() << "only a child started by another test plays a role";
  // Both streams carry megabytes, far more than a pipe usually holds, so a caller that drains them
  // one after the other could block for good.
  if (*role == "output") {
    const std::string out(3 << 20, 'o');
    const std::string err(2 << 20, 'e');
    std::fwrite(out.data(), 1, out.size(), stdout);
    std::fwrite(err.data(), 1, err.size(), stderr);
    platform::exit_process(3);
  }
  if (*role == "parent") {
    // The sleeper is the grandchild. Its id is written after the spawn, and then the parent sleeps
    // as well, so both are alive when the cancellation comes.
    auto child = must(platform::spawn(child_command("sleeper")));
    must(write_file(Path(*platform::environment_variable(kPidFileVariable)), std::to_string(child.process->id())));
  }
  sleep_for(60s);
  platform::exit_process(0);
}

TEST(RunCancellable, GivesAllOutputAndTheExitCode) {
  const auto output = must(run_cancellable(child_command("output")));
  EXPECT_EQ(output.exit_code, 3);
  // The test framework's own lines come first.
  EXPECT_EQ(output.stdout_bytes.size() - output.stdout_bytes.find_last_not_of('o') - 1, 3 << 20);
  // Counts the run of 'e' at the end. If the stream holds nothing else, find_last_not_of gives
  // npos and the unsigned arithmetic wraps to the full size.
  EXPECT_EQ(output.stderr_bytes.size() - output.stderr_bytes.find_last_not_of('e') - 1, 2 << 20);
}

TEST(RunCancellable, StartsNothingUnderATokenThatIsSet) {
  const CancelToken token;
  token.cancel();
  const CancelScope scope(token);
  const auto missing = platform::temp_directory() / "mirn-no-such-program";
  // A program that does not exist would fail otherwise, so "cancelled" shows that nothing was started.
  EXPECT_EQ(error_of(run_cancellable({.program = missing})), "cancelled");
}

TEST(RunCancellable, GivesTheSystemsTextForAMissingProgram) {
  const auto missing = platform::temp_directory() / "mirn-no-such-program";
  EXPECT_THAT(error_of(run_cancellable({.program = missing})), testing::EndsWith("(os error 2)"));
}

class RunCancellableTree : public TempFolderTest {};

TEST_F(RunCancellableTree, ACancellationEndsTheProgramAndItsChildren) {
  const auto pid_file = folder / "grandchild.pid";
  const CancelToken token;
  Result<ProcessOutput> result;
  auto worker = must(start_thread([&] {
    // The scope is opened inside the worker because an installed token does not carry over to
    // other threads.
    const CancelScope scope(token);
    result = run_cancellable(child_command("parent", {{std::string(kPidFileVariable), pid_file.text()}}));
  }));
  // Waits for the id in the file; cancelling earlier could leave no grandchild to check.
  ASSERT_TRUE(poll_until([&] { return !read_file(pid_file).value_or("").empty(); }, 20s, 10ms));
  const auto grandchild = static_cast<platform::ProcessId>(parse_integer(must(read_file(pid_file))).value_or(0));
  const auto start = steady_now();
  token.cancel();
  worker.join();
  // The children sleep for 60 seconds, so ending within 5 means they were stopped and did not run
  // out.
  EXPECT_LT(elapsed_since(start), 5s);
  EXPECT_EQ(error_of(result), "cancelled");
  // Gone, or at least ended: a killed orphan may wait a moment for its reaper.
  if (auto process = platform::open_process(grandchild)) {
    EXPECT_TRUE((*process)->wait_for(2s));
  }
}

}  // namespace
}  // namespace mirn
