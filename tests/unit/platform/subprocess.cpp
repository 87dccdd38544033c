#include "platform/subprocess.h"

#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

#include "base/on_exit.h"
#include "platform/child.h"
#include "platform/clock.h"
#include "platform/processes.h"

namespace mirn {
namespace {

using platform::JobMode;
using platform::Stream;

class SubprocessTest : public TempFolderTest {};

TEST_F(SubprocessTest, ArgumentsArriveUnchanged) {
  const std::vector<std::string> arguments{
      "plain",   "with blank",      "",         "\"quoted\"", "in\"side",   "back\\slash", "trailing\\",
      "two\\\\", "\\\"mixed\\\\\"", "'single'", "tab\there",  "grüße 日本", "%PATH%",      "a&b|c<d>e^f",
  };
  auto command = child_command({"args"});
  command.arguments.insert(command.arguments.end(), arguments.begin(), arguments.end());
  command.output = Stream::kPipe;
  auto child = must(platform::spawn(command));
  const auto reply = json(read_line(child.output));
  EXPECT_EQ(member(reply, "arguments"), Json(arguments));
  EXPECT_EQ(child.process->wait(), 0U);
}

TEST_F(SubprocessTest, EnvironmentAndFolderAreTheCommands) {
  auto command = child_command({"env", "MIRN_TEST_VALUE", "env", "PATH", "cwd"});
  command.environment = {{"MIRN_TEST_VALUE", "wert mit ß"}};
  command.directory = folder;
  command.output = Stream::kPipe;
  auto child = must(platform::spawn(command));
  EXPECT_EQ(text_at(json(read_line(child.output)), "env"), "wert mit ß");
  // The launcher's own variables stay.
  EXPECT_EQ(member(json(read_line(child.output)), "env"), Json(platform::environment_variable("PATH").value()));
  EXPECT_EQ(Path(text_at(json(read_line(child.output)), "cwd")), must(platform::canonical_path(folder)));
  EXPECT_EQ(child.process->wait(), 0U);
}

TEST_F(SubprocessTest, PipesCarryBothWaysAndTheExitCodeComesBack) {
  auto command = child_command({"echo", "exit", "3"});
  command.input = command.output = Stream::kPipe;
  auto child = must(platform::spawn(command));
  must(child.input.write("first\nsecond"));
  child.input.close();
  EXPECT_EQ(read_all(child.output), "first\nsecond");
  EXPECT_EQ(child.process->wait(), 3U);
  EXPECT_EQ(child.process->wait_for(std::chrono::milliseconds(0)), 3U) << "the code is kept";
  EXPECT_FALSE(child.error) << "only asked pipes are opened";
}

TEST_F(SubprocessTest, ProgramThatIsMissingGivesTheSystemsError) {
  const auto started = platform::spawn(platform::Command{.program = folder / "missing"});
  ASSERT_FALSE(started);
  EXPECT_THAT(started.error().text, testing::EndsWith(" (os error 2)"));
  EXPECT_EQ(started.error().cause, Cause::kNotFound);
}

// A pipe end that leaks into another child keeps the pipe open until that child ends, so the reader waits for it.
// The sleepers hold what they inherited until the test lets them go, so a reader's pipe that stays open once its
// child has ended shows the leak, however slow the machine is. Their number has a bound, or each new one would take
// a leaked end on and hold its reader for ever.
TEST_F(SubprocessTest, OnlyTheNamedHandlesReachTheChild) {
  std::mutex guard;
  std::condition_variable changed;
  std::vector<platform::Subprocess> sleepers;
  bool all_started = false;
  // A joining thread that reports its failure: an exception may leave neither this thread nor the test.
  std::jthread others([&](const std::stop_token& stop) {
    const OnExit ended([&] {
      const std::lock_guard lock(guard);
      all_started = true;
      changed.notify_all();
    });
    for (int started = 0; started < 100 && !stop.stop_requested(); ++started) {
      // It waits for the end of its input, which only the test holds.
      auto command = child_command({"echo"});
      command.input = Stream::kPipe;
      auto sleeper = platform::spawn(command);
      if (!sleeper) {
        ADD_FAILURE() << sleeper.error().text;
        return;
      }
      const std::lock_guard lock(guard);
      sleepers.push_back(std::move(*sleeper));
      changed.notify_all();
    }
  });
  std::once_flag gone;
  const auto let_sleepers_go = [&] {
    std::call_once(gone, [&] {
      others.request_stop();
      others.join();
      for (auto& sleeper : sleepers) must(sleeper.process->terminate());
    });
  };
  // Set while a reader whose child has ended waits for the end of its pipe: the end comes at once, unless a sleeper
  // holds a leaked end, which only letting the sleepers go closes.
  std::optional<Instant> draining;
  bool held = false;
  std::jthread watch([&](const std::stop_token& stop) {
    std::unique_lock lock(guard);
    while (!stop.stop_requested()) {
      if (draining && elapsed_since(*draining) > std::chrono::seconds(20)) {
        held = true;
        lock.unlock();
        let_sleepers_go();
        return;
      }
      changed.wait_for(lock, std::chrono::milliseconds(100));
    }
  });
  for (std::size_t round = 0; round < 10; ++round) {
    {
      // Each round begins beside a sleeper that was started since the last.
      std::unique_lock lock(guard);
      changed.wait(lock, [&] { return sleepers.size() > round || all_started; });
    }
    auto command = child_command({"args", "x"});
    command.output = Stream::kPipe;
    auto child = must(platform::spawn(command));
    child.process->wait();
    {
      const std::lock_guard lock(guard);
      draining = steady_now();
    }
    EXPECT_THAT(read_all(child.output), testing::HasSubstr("\"x\""));
    const std::lock_guard lock(guard);
    draining.reset();
  }
  watch.request_stop();
  watch.join();
  EXPECT_FALSE(held) << "a reader waited for a sleeper";
  EXPECT_GE(sleepers.size(), 10U);
  let_sleepers_go();
  for (auto& sleeper : sleepers) sleeper.process->wait();
}

TEST_F(SubprocessTest, TerminateEndsTheProcessAloneWithASignalCode) {
  auto child = must(platform::spawn(child_command({"sleep", "60000"})));
  EXPECT_FALSE(child.process->wait_for(std::chrono::milliseconds(50)));
  must(child.process->terminate());
  EXPECT_EQ(child.process->wait(), terminated_code());
  must(child.process->terminate());
}

// A console window that closes by itself keeps its record until its game ends, and must not linger as a zombie.
TEST_F(SubprocessTest, AChildThatEndsIsReapedThoughNobodyWaitsAndKeepsItsCode) {
  if (platform::game_target().os_name == "windows") GTEST_SKIP() << "an ended Windows process leaves no zombie";
  auto child = must(platform::spawn(child_command({"exit", "3"})));
  const auto id = child.process->id();
  EXPECT_TRUE(poll_until([&] { return !platform::process_creation_order(id); }, 10s, 20ms)) << "still a zombie";
  EXPECT_EQ(child.process->wait(), 3U);
  must(child.process->terminate());
}

TEST_F(SubprocessTest, OpenProcessWatchesAProcessThatIsNotOurChild) {
  auto child = must(platform::spawn(child_command({"sleep", "60000"})));
  auto watcher = must(platform::open_process(child.process->id()));
  EXPECT_EQ(watcher->id(), child.process->id());
  EXPECT_TRUE(watcher->is_running());
  must(watcher->terminate());
  EXPECT_TRUE(watcher->wait_for(std::chrono::seconds(5)).has_value());
  EXPECT_EQ(child.process->wait(), terminated_code());
}

TEST_F(SubprocessTest, JobTerminateEndsTheWholeTree) {
  auto [child, ids] = start_tree(2, JobMode::kOutlivesLauncher);
  ASSERT_TRUE(child.job);
  must(child.job->terminate());
  for (const auto id : ids) EXPECT_TRUE(ends_within(id)) << id;
}

// A game must outlive the launcher; helpers asked to end with it must not.
TEST_F(SubprocessTest, DroppingTheJobEndsTheTreeOnlyWhereAsked) {
  for (const auto& [mode, ends] : {std::pair{JobMode::kNone, false}, std::pair{JobMode::kOutlivesLauncher, false},
                                   std::pair{JobMode::kEndsWithLauncher, true}}) {
    auto [child, ids] = start_tree(1, mode);
    EXPECT_EQ(static_cast<bool>(child.job), mode != JobMode::kNone);
    child = {};
    sleep_for(std::chrono::milliseconds(100));
    for (const auto id : ids) EXPECT_EQ(ends_within(id, std::chrono::milliseconds(ends ? 5000 : 200)), ends) << id;
    if (!ends) must(platform::kill_process_tree(ids.front()));
    for (const auto id : ids) EXPECT_TRUE(ends_within(id));
  }
}

// The launcher may be killed, and the thread that started a helper may have ended long before.
TEST_F(SubprocessTest, AHelperTreeEndsWhenTheLauncherIsKilled) {
  auto command = child_command({"helper"});
  command.output = Stream::kPipe;
  command.job = JobMode::kEndsWithLauncher;  // Should the test fail half-way.
  auto launcher = must(platform::spawn(command));
  std::vector<platform::ProcessId> helpers;
  for (int level = 0; level < 2; ++level) {
    const auto line = json(read_line(launcher.output));
    ASSERT_TRUE(member(line, "pid").is_number()) << to_json_text(line);
    helpers.push_back(static_cast<platform::ProcessId>(integer_at(line, "pid")));
  }
  sleep_for(std::chrono::milliseconds(100));
  for (const auto id : helpers) EXPECT_FALSE(ends_within(id, std::chrono::milliseconds(100))) << id;
  must(launcher.process->terminate());
  for (const auto id : helpers) EXPECT_TRUE(ends_within(id)) << id;
  for (const auto id : helpers) std::ignore = platform::kill_process_tree(id);
}

}  // namespace
}  // namespace mirn
