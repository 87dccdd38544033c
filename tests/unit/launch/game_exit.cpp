#include "config/builtin.h"
#include "config/settings_store.h"
#include "core/files.h"
#include "core/paths.h"
#include "game/registry.h"
#include "launch/console_window.h"
#include "launch/game_watchers.h"
#include "platform/child.h"
#include "support/support.h"
#include "support/ui_recorder.h"
#include "support/zip_fixture.h"

namespace mirn {
namespace {

using testing::HasSubstr;
using testing::Not;

const std::string kProfile(kBuiltinProfileId);

class GameExitTest : public TempFolderTest {
 protected:
  GameExitTest() {
    *lock_game_registry() = GameRegistry{};
    // Drops events that are already waiting, so that they cannot be taken for those of the test.
    recorder.take();
  }
  ~GameExitTest() override { *lock_game_registry() = GameRegistry{}; }

  // kNone writes no file, but it deletes none either: in a test that plays several times, a log
  // from the play before may still be there and must count as old.
  enum class Log { kNone, kThisRun, kEarlierRun };

  // Starts a game that ends with `code` and runs the exit watcher over it. `log` goes into logs/latest.log.
  // `console_stop` leaves the console's stop marker, for this process or, when false, for another one.
  // `process`, when given, stands for the game in place of a child that ends with `code`.
  std::vector<std::pair<std::string, Json>> play(std::string_view code, std::string_view log_text, Log log,
                                                 bool stopped = false, std::optional<bool> console_stop = {},
                                                 std::shared_ptr<platform::Process> process = nullptr) {
    const auto log_file = instance_dir(kProfile) / "logs" / "latest.log";
    // Both sides of the start by more than the file system's time steps.
    if (log == Log::kEarlierRun) {
      must(write_file(log_file, log_text));
      sleep_for(50ms);
    }
    // The registration sets the start that the log's age is compared with. An earlier log has to
    // be written before it and a current one after it, each with a pause between, or both could
    // get the same time.
    register_launch(kProfile);
    set_game_state(kProfile, "starting", "Preparing");
    sleep_for(50ms);
    if (log == Log::kThisRun) must(write_file(log_file, log_text));
    // Planted so that a later check can tell that the watcher removed it.
    must(write_file(instance_dir(kProfile) / "quarlix" / "session-refresh.json", "{}"));
    auto child = process ? platform::Subprocess{.process = std::move(process)}
                         : must(platform::spawn(child_command({"exit", std::string(code)})));
    {
      // The block ends the lock before the calls below, which work on the same registry.
      auto games = lock_game_registry();
      auto& record = game_record(*games, kProfile);
      record.pid = child.process->id();
      record.stop_requested = stopped;
    }
    if (console_stop) {
      // The marker carries a process id. One more than the child's id stands for a stop that was
      // meant for another process.
      must(mark_console_stop(instance_dir(kProfile), *console_stop ? child.process->id() : child.process->id() + 1));
    }
    process_game_lines(kProfile, {"[Render thread/INFO]: a game line"});
    // Discards the events of the launch and of the game line, so the returned list holds only what
    // the watcher sends.
    recorder.take();
    // The child is moved in here, so its id had to be read earlier. The events are taken right
    // after the call, without polling, which relies on the watcher having sent them before it
    // returns.
    watch_game_exit({.profile = kProfile, .child = std::move(child), .window_stop = std::make_shared<LoadedSignal>()});
    return recorder.take_page_events();
  }

  UiRecorder recorder;
};

TEST_F(GameExitTest, AStopFromTheConsoleOfThisRunIsTheUsersAndNoCrash) {
  const std::string crashed = "---- Minecraft Crash Report ----\n";
  for (const bool this_run : {true, false}) {
    SCOPED_TRACE(this_run);
    Json exit;
    // The stop flag in the registry stays false here, so the marker alone decides. With code 1 and
    // a crash report in the log, the run is a crash unless the marker names this process.
    for (const auto& [type, data] : play("1", crashed, Log::kThisRun, false, this_run)) {
      if (type == "gameExit") exit = data;
    }
    EXPECT_EQ(member(exit, "cancelled"), Json(this_run));
    EXPECT_EQ(member(exit, "crash"), Json(!this_run));
    // The marker goes either way, so that it cannot count for a later run.
    EXPECT_FALSE(path_exists(instance_dir(kProfile) / "logs" / ".console-stop"));
  }
}

struct Ending {
  std::string state;
  std::string line;
  Json exit;
};

// Other event types are ignored, but these three must come exactly once and in this order: the
// state first, then the line, then the exit. The check is an EXPECT because an ASSERT cannot be
// used in a function that returns a value.
Ending ending_of(const std::vector<std::pair<std::string, Json>>& events) {
  Ending ending;
  std::vector<std::string> order;
  for (const auto& [type, data] : events) {
    if (type == "gameState") ending.state = text_at(data, "state");
    if (type == "log") ending.line = as_text(data);
    if (type == "gameExit") ending.exit = data;
    if (type == "gameState" || type == "log" || type == "gameExit") order.push_back(type);
  }
  EXPECT_EQ(order, (std::vector<std::string>{"gameState", "log", "gameExit"}));
  return ending;
}

TEST_F(GameExitTest, TellsACrashFromACleanEnd) {
  const std::string stopped = "[12:00:00] [Render thread/INFO]: Stopping!\n";
  const std::string crashed = stopped + "---- Minecraft Crash Report ----\njava.lang.OutOfMemoryError: heap\n";
  // POSIX systems keep only the low eight bits of an exit status, so a child that exits with -1 is
  // seen as 255. Windows passes the full value on.
  const bool windows = platform::game_target().os_name == "windows";
  const struct {
    std::string_view what;
    std::string_view code;
    std::string log;
    Log when;
    bool stop;
    bool crash;
    std::string line;
  } cases[] = {
      {"exit 0 whatever the log says", "0", crashed, Log::kThisRun, false, false, "Minecraft closed"},
      {"a clean stop with exit 1", "1", stopped, Log::kThisRun, false, false, "Minecraft exited: exit status 1"},
      {"a crash report saves nothing", "1", crashed, Log::kThisRun, false, true, "Minecraft exited: exit status 1"},
      {"no log", "1", "", Log::kNone, false, true, "Minecraft exited: exit status 1"},
      {"an earlier run's log", "1", stopped, Log::kEarlierRun, false, true, "Minecraft exited: exit status 1"},
      {"the user's stop", "1", crashed, Log::kThisRun, true, false, "Minecraft exited: exit status 1"},
      {"a negative code", "-1", crashed, Log::kThisRun, false, true,
       windows ? "Minecraft exited: exit status -1" : "Minecraft exited: exit status 255"},
  };
  for (const auto& [what, code, log, when, stop, crash, line] : cases) {
    SCOPED_TRACE(what);
    const auto ending = ending_of(play(code, log, when, stop));
    EXPECT_EQ(ending.state, "idle");
    EXPECT_EQ(ending.line, line);
    const auto& exit = ending.exit;
    // "ok" is the opposite of "crash" and does not mean exit code 0: a run stopped by the user
    // with code 1 is ok too.
    EXPECT_EQ(member(exit, "ok"), Json(!crash));
    EXPECT_EQ(member(exit, "crash"), Json(crash));
    EXPECT_EQ(member(exit, "cancelled"), Json(stop));
    EXPECT_EQ(text_at(exit, "profile"), kProfile);
    const auto& diagnostic = member(exit, "diagnostic");
    if (!crash) {
      EXPECT_TRUE(diagnostic.is_null());
      continue;
    }
    const auto& details = text_at(diagnostic, "details");
    EXPECT_THAT(details, HasSubstr(fmt::format("Minecraft exit code {}\n", windows || code != "-1" ? code : "255")));
    // The line was passed on in memory and is not in latest.log, so it must reach the report even
    // when no log counts.
    EXPECT_THAT(details, HasSubstr("a game line\n"));
    EXPECT_TRUE(member(diagnostic, "modSuggestions").is_array());
    if (when == Log::kThisRun) {
      EXPECT_THAT(details, HasSubstr("---- Minecraft Crash Report ----"));
      EXPECT_EQ(text_at(diagnostic, "code"), "memory");
    } else {
      // A log from before the start must neither clear the run nor put its text into the report.
      EXPECT_THAT(details, Not(HasSubstr("Stopping!")));
    }
  }
}

// A game whose end cannot be waited for, as when the system refuses its handle.
class UnwaitableGame final : public platform::Process {
 public:
  platform::ProcessId id() const override { return 4242; }
  // An empty result means that no exit was seen, so code that polls cannot mistake this game for
  // an ended one.
  std::optional<std::uint32_t> wait_for(std::chrono::milliseconds) override { return std::nullopt; }
  Result<std::uint32_t> wait_for_exit() override { return fail("The handle is invalid."); }
  Result<void> terminate() override { return {}; }
};

TEST_F(GameExitTest, AFailedWaitReportsCodeMinusOneAndTheWaitsError) {
  // The code "" is unused, because the given process replaces the child. The failed wait still
  // ends in the usual three events, with the error's text in place of an exit status.
  const auto ending = ending_of(play("", "", Log::kNone, false, {}, std::make_shared<UnwaitableGame>()));
  EXPECT_EQ(ending.state, "idle");
  EXPECT_EQ(ending.line, "Minecraft exited: The handle is invalid.");
  EXPECT_EQ(member(ending.exit, "crash"), Json(true));
  EXPECT_THAT(text_at(member(ending.exit, "diagnostic"), "details"), HasSubstr("Minecraft exit code -1\n"));
}

TEST_F(GameExitTest, SuggestsTheModsThatTheCrashNames) {
  const auto mods = instance_dir(kProfile) / "mods";
  must(write_file(mods / "shaky-1.0.jar", zip_of({{"fabric.mod.json", R"({"id": "shakymod", "name": "Shaky"})"}})));
  must(write_file(mods / "calm-1.0.jar", zip_of({{"fabric.mod.json", R"({"id": "calmmod", "name": "Calm"})"}})));
  const auto exit = ending_of(play("1", "---- Minecraft Crash Report ----\nat ShakyMod.init\n", Log::kThisRun)).exit;
  // The display name comes from fabric.mod.json inside the jar and the file from the mods folder.
  // Calm is installed as well but not named in the log, so it is left out.
  EXPECT_EQ(member(member(exit, "diagnostic"), "modSuggestions"),
            json(R"([{"file": "shaky-1.0.jar", "name": "Shaky", "reason": "Named in the Fabric error"}])"));
}

TEST_F(GameExitTest, LeavesTheGameIdleWithNothingOfItsSessionBehind) {
  // Taken before the run, so that the profile's last played time can be checked without knowing
  // the exact moment.
  const auto before = unix_time_ms();
  std::ignore = play("0", "", Log::kNone);
  EXPECT_TRUE(game_state_is(kProfile, "idle"));
  EXPECT_FALSE(game_has_process(kProfile));
  // The token is cancelled after a normal end too, not just after a stop, so work that still holds
  // it can see that the session is over.
  EXPECT_TRUE(game_cancel_token(kProfile).is_cancelled());
  EXPECT_FALSE(path_exists(instance_dir(kProfile) / "quarlix" / "session-refresh.json"));
  // The lines stay readable after the end.
  EXPECT_EQ(integer_at(read_game_log(kProfile), "seq"), 1);
  const auto settings = settings_snapshot();
  const auto profile = std::ranges::find(settings.profiles, kProfile, &Profile::id);
  ASSERT_NE(profile, settings.profiles.end());
  EXPECT_GE(profile->last_played, before);
}

}  // namespace
}  // namespace mirn
