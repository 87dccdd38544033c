#include "core/perf.h"

#include <utility>

#include "core/paths.h"
#include "core/threads.h"
#include "support/support.h"

namespace mirn {
namespace {

using PerfTest = TempFolderTest;

Json stored() { return json(must(read_file(perf_path()))); }

TEST_F(PerfTest, AppendsSamplesAndKeepsTheNewest20) {
  EXPECT_EQ(perf_summary(), json(R"({"launcher": null, "game": null})"));
  const auto before = unix_time_ms();
  record_timing("game", 900, json(R"({"profile": "p1"})"));
  const auto first = stored();
  EXPECT_EQ(first["game"][0]["ms"], 900);
  EXPECT_GE(first["game"][0]["at"].get<std::int64_t>(), before);
  EXPECT_EQ(first["game"][0]["info"], json(R"({"profile": "p1"})"));
  EXPECT_EQ(must(read_file(perf_path())), to_json_text(first));  // compact

  for (std::uint64_t ms = 1; ms <= 21; ++ms) record_timing("launcher", ms, nullptr);
  const auto launcher = stored()["launcher"];
  ASSERT_EQ(launcher.size(), 20);
  EXPECT_EQ(launcher.front()["ms"], 2);
  EXPECT_EQ(launcher.back()["ms"], 21);
  EXPECT_TRUE(launcher.back()["info"].is_null());
  EXPECT_EQ(perf_summary(), json(R"({"launcher": {"median": 12, "last": 21, "count": 20},
                                     "game": {"median": 900, "last": 900, "count": 1}})"));
  EXPECT_FALSE(path_exists(perf_path().with_suffix(".tmp")));
}

TEST_F(PerfTest, StartsAfreshFromAFileThatIsNoObject) {
  for (const auto* broken : {"[1, 2]", "{", "\xff", "7"}) {
    must(write_file(perf_path(), broken));
    EXPECT_EQ(perf_summary(), json(R"({"launcher": null, "game": null})"));
    record_timing("game", 5, nullptr);
    const auto content = stored();
    EXPECT_EQ(content.size(), 1);
    EXPECT_EQ(content["game"].size(), 1);
  }
}

TEST_F(PerfTest, KeepsKeysItDoesNotKnowAndAppendsNothingToANonList) {
  must(write_file(perf_path(), R"({"other": {"a": 1}, "launcher": 3})"));
  record_timing("launcher", 10, nullptr);
  record_timing("game", 20, nullptr);
  EXPECT_EQ(must(read_file(perf_path())),
            fmt::format(R"({{"other":{{"a":1}},"launcher":3,"game":[{{"ms":20,"at":{},"info":null}}]}})",
                        stored()["game"][0]["at"].get<std::int64_t>()));
  EXPECT_TRUE(perf_summary()["launcher"].is_null());
}

TEST_F(PerfTest, MarksFromManyThreadsTakeTurns) {
  std::vector<std::jthread> threads;
  for (int thread = 0; thread < 6; ++thread) {
    threads.push_back(must(start_thread([thread] {
      for (int mark = 0; mark < 3; ++mark) record_timing(fmt::format("game{}", thread), 1, nullptr);
    })));
  }
  threads.clear();
  const auto content = stored();
  ASSERT_EQ(content.size(), 6);
  for (const auto& [name, samples] : content.items()) EXPECT_EQ(samples.size(), 3) << name;
}

TEST(TimingStats, TakesTheUpperMiddleOfTheUsableSamples) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {R"([{"ms": 30}, {"ms": 10}, {"ms": 20}])", R"({"median": 20, "last": 20, "count": 3})"},
      {R"([{"ms": 10}, {"ms": 20}, {"ms": 30}, {"ms": 40}])", R"({"median": 30, "last": 40, "count": 4})"},
      {R"([{"ms": 5}])", R"({"median": 5, "last": 5, "count": 1})"},
      {R"([{"ms": 0}, {"ms": 18446744073709551615}])",
       R"({"median": 18446744073709551615, "last": 18446744073709551615, "count": 2})"},
      // Only objects with a whole `ms` of 0 or more count.
      {R"([{"ms": 1.5}, {"ms": -3}, {"ms": "12"}, {"ms": 1e3}, {}, 7, null])", "null"},
      {R"([{"ms": 8}, {"ms": -1}, 9, {"ms": 4}, {"ms": 2.0}])", R"({"median": 8, "last": 4, "count": 2})"},
      {"[]", "null"},
      {R"({"ms": 3})", "null"},
      {"12", "null"},
  };
  for (const auto& [samples, stats] : cases) {
    auto content = json(R"({"game": null})");
    content["game"] = json(samples);
    EXPECT_EQ(timing_stats(content, "game"), json(stats)) << samples;
  }
  EXPECT_TRUE(timing_stats(json("[]"), "game").is_null());
  EXPECT_TRUE(timing_stats(json(R"({"launcher": [{"ms": 1}]})"), "game").is_null());
}

// The once-flag is the process's own, so this is the one test that marks the start.
TEST_F(PerfTest, TheLauncherMarkIsTakenOncePerProcess) {
  static bool first_run = true;
  if (!std::exchange(first_run, false)) GTEST_SKIP() << "the mark was taken in an earlier run of this process";
  set_process_start_instant(steady_now() - 1500ms);
  mark_ui_ready();
  mark_ui_ready();
  const auto launcher = stored()["launcher"];
  ASSERT_EQ(launcher.size(), 1);
  EXPECT_GE(launcher[0]["ms"].get<std::int64_t>(), 1500);
  EXPECT_LT(launcher[0]["ms"].get<std::int64_t>(), 60'000);
  EXPECT_TRUE(launcher[0]["info"].is_null());
}

}  // namespace
}  // namespace mirn
