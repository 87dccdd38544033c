#include "game/registry.h"

#include "game/status.h"
#include "launch/stop_game.h"
#include "platform/child.h"
#include "platform/clock.h"
#include "support/support.h"
#include "support/ui_recorder.h"

namespace mirn {
namespace {

using testing::ElementsAre;

class GameRegistryTest : public testing::Test {
 protected:
  GameRegistryTest() {
    *lock_game_registry() = GameRegistry{};
    recorder.take();
  }
  ~GameRegistryTest() override { *lock_game_registry() = GameRegistry{}; }

  static void launch(const std::string& profile) {
    register_launch(profile);
    set_game_state(profile, "starting", "Preparing");
  }

  // The data of each page event of that type, in order.
  std::vector<Json> events(std::string_view type) {
    std::vector<Json> found;
    const std::string prefix = "window.__launcherEvent && window.__launcherEvent(";
    for (const auto& script : recorder.take_scripts()) {
      const auto event = json(std::string_view(script).substr(prefix.size(), script.size() - prefix.size() - 1));
      if (text_at(event, "type") == type) found.push_back(member(event, "data"));
    }
    return found;
  }

  static std::vector<std::string> profiles_of(const Json& payload) {
    std::vector<std::string> profiles;
    for (const auto& game : list_at(payload, "games")) profiles.push_back(text_at(game, "profile"));
    return profiles;
  }

  static void set_pid(const std::string& profile, platform::ProcessId pid, std::shared_ptr<platform::Job> job = {}) {
    auto games = lock_game_registry();
    auto& record = game_record(*games, profile);
    record.pid = pid;
    record.job = std::move(job);
    record.mode = "direct";
  }

  UiRecorder recorder;
};

TEST_F(GameRegistryTest, IsIdleBeforeAnyLaunch) {
  EXPECT_EQ(game_state_payload(), json(R"({"state": "idle", "detail": "", "mode": "", "profile": "", "stopping": false,
                                           "canStop": false, "games": []})"));
  EXPECT_TRUE(any_game_in_state("idle"));
  EXPECT_TRUE(game_state_is("nobody", "idle"));
  EXPECT_EQ(read_game_log("nobody"), json(R"({"lines": [], "seq": 0, "profile": "nobody"})"));
}

TEST_F(GameRegistryTest, FollowsTheEarliestLaunchedGame) {
  launch("zeta");
  advance_clock(1ms);
  launch("alpha");
  set_pid("alpha", 42);
  set_game_state("alpha", "running", "Minecraft is running");

  const auto payload = events("gameState").back();
  EXPECT_EQ(text_at(payload, "profile"), "zeta");
  EXPECT_EQ(text_at(payload, "state"), "starting");
  EXPECT_THAT(profiles_of(payload), ElementsAre("alpha", "zeta"));
  EXPECT_TRUE(game_state_is("alpha", "running"));
  EXPECT_TRUE(any_game_in_state("starting"));
  EXPECT_FALSE(any_game_in_state("idle"));
  EXPECT_TRUE(game_has_process("alpha"));
  EXPECT_FALSE(game_has_process("zeta"));
  EXPECT_THAT(game_running_or_starting(), ElementsAre(std::pair<std::string, platform::ProcessId>("alpha", 42)));

  {
    auto games = lock_game_registry();
    append_game_lines(game_record(*games, "alpha"), {"one", "two"});
  }
  set_game_state("zeta", "idle", "ignored");
  EXPECT_EQ(text_at(game_state_payload(), "profile"), "alpha");

  set_game_state("alpha", "idle", "");
  const auto last = events("gameState").back();
  EXPECT_EQ(last, json(R"({"state": "idle", "detail": "", "mode": "direct", "profile": "alpha", "stopping": false,
                           "canStop": false, "games": []})"));
  EXPECT_EQ(read_game_log(""), json(R"({"lines": ["one", "two"], "seq": 2, "profile": "alpha"})"));
  EXPECT_TRUE(game_cancel_token("alpha").is_cancelled());
  EXPECT_FALSE(game_has_process("alpha"));
}

TEST_F(GameRegistryTest, ANewLaunchStartsFromAFreshRecordWhoseLineNumbersCountOn) {
  launch("p");
  {
    auto games = lock_game_registry();
    append_game_lines(game_record(*games, "p"), {"one", "two"});
  }
  set_game_state("p", "idle", "");
  const auto old_token = game_cancel_token("p");
  launch("p");
  EXPECT_FALSE(game_cancel_token("p").is_cancelled());
  EXPECT_TRUE(old_token.is_cancelled());
  EXPECT_EQ(read_game_log("p"), json(R"({"lines": [], "seq": 2, "profile": "p"})"));
}

TEST_F(GameRegistryTest, IdleForAGameThatIsNotActiveChangesNothingButIsStillSent) {
  set_game_state("p", "idle", "");
  EXPECT_EQ(events("gameState").size(), 1U);
  EXPECT_TRUE(lock_game_registry()->active.empty());
}

TEST_F(GameRegistryTest, KeepsTheNewestLinesAndCountsOn) {
  {
    auto games = lock_game_registry();
    auto& record = game_record(*games, "p");
    append_game_lines(record, {"first"});
    std::vector<std::string> more;
    for (std::size_t i = 1; i <= kMaxGameLines; ++i) more.push_back(fmt::format("line {}", i));
    append_game_lines(record, std::move(more));
  }
  const auto log = read_game_log("p");
  EXPECT_EQ(list_at(log, "lines").size(), kMaxGameLines);
  EXPECT_EQ(as_text(element(member(log, "lines"), 0)), "line 1");
  EXPECT_EQ(integer_at(log, "seq"), 4001);

  clear_game_log("p");
  EXPECT_EQ(read_game_log("p"), json(R"({"lines": [], "seq": 4001, "profile": "p"})"));
}

TEST_F(GameRegistryTest, AStopWithoutAProcessOnlyMarksTheGame) {
  launch("p");
  events("gameState");
  ASSERT_TRUE(stop_game(""));

  const auto sent = events("gameState");
  ASSERT_EQ(sent.size(), 1U);
  EXPECT_EQ(sent[0], json(R"({"state": "starting", "detail": "Stopping…", "mode": "", "profile": "p",
                              "stopping": true, "canStop": false,
                              "games": [{"state": "starting", "detail": "Stopping…", "mode": "", "profile": "p",
                                         "stopping": true, "canStop": false}]})"));
  EXPECT_TRUE(game_cancel_token("p").is_cancelled());

  // The launch goes on reporting, but nothing but idle is taken any more.
  set_game_state("p", "running", "Minecraft is running");
  EXPECT_TRUE(game_state_is("p", "starting"));
  EXPECT_EQ(text_at(game_state_payload(), "detail"), "Stopping…");
  set_game_state("p", "idle", "");
  EXPECT_TRUE(any_game_in_state("idle"));
}

TEST_F(GameRegistryTest, StoppingAnIdleProfileSucceedsAndChangesNothing) {
  launch("p");
  set_game_state("p", "idle", "");
  const auto before = game_state_payload();
  ASSERT_TRUE(stop_game("p"));
  EXPECT_EQ(game_state_payload(), before);
}

TEST_F(GameRegistryTest, AStopEndsTheWholeTreeAndSaysSoInTheLog) {
  auto [game, ids] = start_tree(1, platform::JobMode::kOutlivesLauncher);
  launch("p");
  set_pid("p", game.process->id(), game.job);
  set_game_state("p", "running", "Minecraft is running");

  ASSERT_TRUE(stop_game("p"));
  EXPECT_TRUE(game.process->wait_for(10s).has_value());
  EXPECT_TRUE(
      poll_until([&] { return !platform::open_process(ids[1]) || !must(platform::open_process(ids[1]))->is_running(); },
                 10s, 20ms));
  EXPECT_EQ(as_text(list_at(read_game_log("p"), "lines").back()), "[Launcher] Minecraft was stopped");
  // Only the exit watcher turns the game idle.
  EXPECT_TRUE(game_state_is("p", "running"));
  EXPECT_TRUE(member(game_state_payload(), "stopping").get<bool>());
}

TEST_F(GameRegistryTest, AConsoleWindowStartedAfterAStopIsEnded) {
  launch("p");
  ASSERT_TRUE(stop_game("p"));
  auto console = must(platform::spawn(child_command({"sleep", "60000"})));
  const auto process = console.process;
  attach_game_process("p", std::move(console));
  EXPECT_TRUE(process->wait_for(0ms).has_value());
  EXPECT_FALSE(lock_game_registry()->active.at("p").child.has_value());
}

TEST(Status, ThinsEventsWithinOneStage) {
  UiRecorder recorder;
  recorder.take();
  struct Step {
    std::string_view stage;
    std::uint64_t done, total;
    int after_ms;
    bool sent;
  };
  const Step steps[] = {
      {"Libraries", 0, 10, 0, true},  {"Libraries", 4, 10, 60, true},    {"Libraries", 5, 10, 10, false},
      {"Libraries", 10, 10, 1, true}, {"Libraries", 10, 10, 100, false}, {"Libraries", 3, 10, 100, false},
      {"Libraries", 5, 20, 0, true},  {"Libraries", 0, 20, 0, true},     {"Assets", 1, 20, 0, true},
  };
  for (const auto& step : steps) {
    advance_clock(Milliseconds(step.after_ms));
    emit_status(step.stage, step.done, step.total);
    const auto scripts = recorder.take_scripts();
    EXPECT_EQ(scripts.size(), step.sent ? 1U : 0U) << step.stage << " " << step.done << "/" << step.total;
    if (step.sent && scripts.size() == 1) {
      EXPECT_THAT(scripts[0],
                  testing::HasSubstr(fmt::format(R"({{"type":"status","data":{{"stage":"{}","done":{},"total":{}}}}})",
                                                 step.stage, step.done, step.total)));
    }
  }
}

}  // namespace
}  // namespace mirn
