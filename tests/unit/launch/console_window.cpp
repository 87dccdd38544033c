#include "launch/console_window.h"

#include "core/files.h"
#include "launch/console_requests.h"
#include "launch/game_watchers.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "support/support.h"

namespace mirn {
namespace {

using Args = std::vector<std::string>;

TEST(ConsoleArguments, NeedAGameAndTakeTheFirstOfEachFlag) {
  const struct {
    Args arguments;
    std::optional<std::tuple<std::string, std::uint32_t, std::int64_t>> parsed;
  } cases[] = {
      {{"-profile", "alpha", "-pid", "42", "-since", "1700000000000"}, {{"alpha", 42, 1700000000000}}},
      {{"-pid", "+42", "-pid", "7"}, {{"", 42, 0}}},
      {{"-pid", "4294967295", "-since", "-5"}, {{"", 4294967295U, -5}}},
      {{"-pid", "42", "-since", "soon", "-profile"}, {{"", 42, 0}}},
      {{"-pid", "42", "-profile", "-since"}, {{"-since", 42, 0}}},
      {{"-pid", "0"}, std::nullopt},
      {{"-pid", "4294967296"}, std::nullopt},
      {{"-pid", "-1"}, std::nullopt},
      {{"-pid", "4x"}, std::nullopt},
      {{"-profile", "alpha", "-pid"}, std::nullopt},
      {{"-profile", "alpha"}, std::nullopt},
  };
  for (const auto& [arguments, parsed] : cases) {
    SCOPED_TRACE(testing::PrintToString(arguments));
    const auto result = parse_console_arguments(arguments);
    ASSERT_EQ(result.has_value(), parsed.has_value());
    if (!result) continue;
    EXPECT_EQ(std::tuple(result->profile, result->pid, result->since), *parsed);
  }
}

TEST(ConsoleArguments, TheLauncherPassesSevenInTheirOrder) {
  EXPECT_EQ(console_command_arguments("alpha", 42, 1700000000000),
            (Args{"--console", "-profile", "alpha", "-pid", "42", "-since", "1700000000000"}));
  const auto& parsed = parse_console_arguments({"-profile", "alpha", "-pid", "42", "-since", "1700000000000"});
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->profile, "alpha");
}

TEST(LogLineSplitter, KeepsAnUnfinishedLineAndACharacterSplitBetweenReads) {
  LogLineSplitter splitter;
  EXPECT_EQ(splitter.feed("first\r\nCaf\xC3"), Args{"first"});
  EXPECT_EQ(splitter.feed("\xA9 open"), Args{});
  EXPECT_EQ(splitter.feed(" now\r\r\n\nbroken \xFF\n"), (Args{"Caf\xC3\xA9 open now", "", "broken \xEF\xBF\xBD"}));
  EXPECT_EQ(splitter.feed(""), Args{});
}

TEST(CleanGameLine, NeverKeepsTheSessionThatOldVersionsPrint) {
  struct Case {
    const char* line;
    const char* secret;
    const char* kept;
  };
  const Case cases[] = {
      {"[Client thread/INFO]: (Session ID is token:eyJ.abc:5c6d)\r", "",
       "[Client thread/INFO]: (Session ID is token:[redacted]:5c6d)"},
      {"(Session ID is token:eyJ.abc:5c6d)", "eyJ.abc", "(Session ID is token:[redacted]:5c6d)"},
      {"(Session ID is 1234-legacy)", "", "(Session ID is [redacted])"},
      {"(Session ID is token:cut off", "", "(Session ID is token:[redacted]"},
      {"Setting user: Steve eyJ.abc", "eyJ.abc", "Setting user: Steve [redacted]"},
      {"Session ID is a word here", "", "Session ID is a word here"},
  };
  for (const auto& [line, secret, kept] : cases) EXPECT_EQ(clean_game_line(line, secret), kept) << line;
}

TEST(LogLineSplitter, HandsOverInBatchesOfTwoHundred) {
  Args lines(450, "line");
  std::vector<std::size_t> sizes;
  hand_over_in_batches(lines, [&](Args batch) { sizes.push_back(batch.size()); });
  EXPECT_EQ(sizes, (std::vector<std::size_t>{200, 200, 50}));
  sizes.clear();
  hand_over_in_batches({}, [&](Args batch) { sizes.push_back(batch.size()); });
  EXPECT_EQ(sizes, (std::vector<std::size_t>{0}));
}

class ConsoleFilesTest : public TempFolderTest {};

TEST_F(ConsoleFilesTest, TheNewestCrashReportOfThisRunWins) {
  const auto reports = folder / "crash-reports";
  EXPECT_EQ(newest_crash_report(folder, 0), "");
  must(create_directories(reports / "a folder"));
  EXPECT_EQ(newest_crash_report(folder, 0), "");
  must(write_file(reports / "old.txt", "old"));
  const auto old_time = must(platform::file_info(reports / "old.txt")).modified_ms();
  EXPECT_EQ(newest_crash_report(folder, old_time), "");
  EXPECT_EQ(newest_crash_report(folder, 0), (reports / "old.txt").text());

  // Both sides of the first file's time by more than the file system's time steps.
  sleep_for(50ms);
  must(write_file(reports / "new.txt", "new"));
  must(create_directories(reports / "newer folder"));
  EXPECT_EQ(newest_crash_report(folder, old_time), (reports / "new.txt").text());
}

TEST_F(ConsoleFilesTest, TheStopMarkerCountsOnlyForItsProcessAndGoesWhenRead) {
  EXPECT_FALSE(take_console_stop(folder, 42));
  must(mark_console_stop(folder, 42));
  EXPECT_FALSE(take_console_stop(folder, 43));
  EXPECT_FALSE(take_console_stop(folder, 42));
  must(mark_console_stop(folder, 42));
  EXPECT_TRUE(take_console_stop(folder, 42));
  EXPECT_FALSE(take_console_stop(folder, 42));
}

TEST_F(ConsoleFilesTest, TheLogIsFollowedByItsNameThroughARollOverAndAnEmptyingInPlace) {
  const auto logs = folder / "logs";
  const auto latest = logs / "latest.log";
  must(create_directories(logs));
  const auto append = [&](std::string_view text) {
    must(must(platform::File::open(latest, platform::OpenMode::kAppend)).write(text));
  };
  LogFollower follower(latest, 0);
  EXPECT_EQ(follower.poll(), Args{});
  append("first\nsec");
  EXPECT_EQ(follower.poll(), Args{"first"});
  append("ond\n");
  EXPECT_EQ(follower.poll(), Args{"second"});

  // The next run's start: the held file is renamed, a longer one begins under the name, and the old one goes.
  append("last of the run\n");
  must(platform::rename_to_new(latest, logs / "2026-01-01-1.log"));
  append("the next run, with a first line longer than all that was read before\n");
  EXPECT_EQ(follower.poll(),
            (Args{"last of the run", "the next run, with a first line longer than all that was read before"}));
  must(platform::remove_file(logs / "2026-01-01-1.log"));
  EXPECT_EQ(follower.poll(), Args{});
  EXPECT_FALSE(platform::file_info(logs / "2026-01-01-1.log"));
  append("more\n");
  EXPECT_EQ(follower.poll(), Args{"more"});

  // An older logger empties the file in place.
  must(write_file(latest, "anew\n"));
  EXPECT_EQ(follower.poll(), Args{"anew"});

  // A file from before the start is not this run's.
  LogFollower late(latest, must(platform::file_info(latest)).modified_ms() + 1);
  EXPECT_EQ(late.poll(), Args{});
}

TEST_F(ConsoleFilesTest, ThePreviousRunsLogShowsOnlyOnceItIsWrittenAgain) {
  const auto rewrite = [](const Path& log, std::string_view text) {
    must(must(platform::File::open(log, platform::OpenMode::kTruncate)).write(text));
  };
  const struct {
    std::string_view name;
    bool start_known;
    std::function<void(const Path&)> change;
    Args shown;
  } cases[] = {
      {"left as it was", true, [](const Path&) {}, {}},
      {"emptied and written again within one poll, longer than before",
       true,
       [&](const Path& log) { rewrite(log, "new 1\nnew 2, a line longer than the whole of the previous run\n"); },
       {"new 1", "new 2, a line longer than the whole of the previous run"}},
      {"rolled over",
       true,
       [&](const Path& log) {
         must(platform::rename_to_new(log, log.parent() / "2026-01-01-1.log"));
         rewrite(log, "new 1\n");
       },
       {"new 1"}},
      {"with no start time, any file is this run's", false, [](const Path&) {}, {"old 1", "old 2"}},
  };
  int round = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto logs = folder / must(FileName::check(std::to_string(++round))) / "logs";
    must(create_directories(logs));
    const auto latest = logs / "latest.log";
    must(write_file(latest, "old 1\nold 2\n"));
    // The game started half a second after the previous run's last write: file times cannot tell the two apart.
    const auto started = must(platform::file_info(latest)).modified_ms() + 500;
    LogFollower follower(latest, c.start_known ? started : 0);
    auto shown = follower.poll();
    c.change(latest);
    for (int poll = 0; poll < 2; ++poll) std::ranges::move(follower.poll(), std::back_inserter(shown));
    EXPECT_EQ(shown, c.shown);
  }
}

using Kind = ConsolePlacement::Kind;
using platform::Monitor;
using platform::Rect;

Monitor monitor(Rect bounds, double scale = 1) {
  return {bounds, {bounds.x, bounds.y, bounds.width, bounds.height - 40}, scale};
}

TEST(ConsolePlacement, AnotherMonitorFirstElseBesideOrBehindTheGame) {
  const auto first = monitor({0, 0, 1920, 1080});
  const auto second = monitor({1920, 0, 2560, 1440});
  const auto small = monitor({-1280, 0, 1280, 720});
  const struct {
    std::string_view what;
    std::vector<Monitor> monitors;
    std::optional<Rect> game;
    int scale_percent;
    ConsolePlacement placement;
  } cases[] = {
      {"one monitor, no game yet", {first}, std::nullopt, 100, {Kind::kMove, {351, 44, 1218, 951}}},
      {"at 150 % cut to the work area", {first}, std::nullopt, 150, {Kind::kMove, {46, 0, 1827, 1040}}},
      {"two monitors, game on the second",
       {first, second},
       Rect{2000, 100, 1280, 720},
       100,
       {Kind::kMove, {351, 44, 1218, 951}}},
      {"two monitors, game on the first",
       {first, second},
       Rect{100, 100, 1280, 720},
       100,
       {Kind::kMove, {1920 + 671, 224, 1218, 951}}},
      {"two monitors, no game: away from the primary",
       {small, first},
       std::nullopt,
       100,
       {Kind::kMove, {-1280 + 31, 0, 1218, 680}}},
      {"one monitor, a game window of 640 x 360",
       {first},
       Rect{10, 20, 640, 360},
       100,
       {Kind::kBehind, {10, 20, 640, 360}}},
      {"one monitor, a game window of 250 x 500", {first}, Rect{10, 20, 250, 500}, 100, {Kind::kBehindOnly, {}}},
      {"no monitors", {}, std::nullopt, 100, {Kind::kNone, {}}},
  };
  for (const auto& [what, monitors, game, scale_percent, placement] : cases) {
    SCOPED_TRACE(what);
    const auto result = console_placement(monitors, game, scale_percent);
    EXPECT_EQ(result.kind, placement.kind);
    EXPECT_EQ(result.bounds, placement.bounds);
  }
}

TEST(ConsoleLinks, OnlyTheCommunityItsSubDomainsAndDiscordsTwoDomains) {
  const struct {
    std::string_view link;
    bool allowed;
  } cases[] = {
      {"https://quarlix.test/", true},
      {"https://QUARLIX.test", true},
      {"https://shop.Quarlix.test/capes?x#y", true},
      {"https://discord.gg/invite", true},
      {"https://Discord.com/channels", true},
      {"https://quarlix.test:443/", false},
      {"https://user@quarlix.test/", false},
      {"https://evil.example\\.quarlix.test/", false},
      {"https://evilquarlix.test/", false},
      {"https://www.discord.gg/", false},
      {"https://discord.gg.evil.test/", false},
      {"http://quarlix.test/", false},
      {"HTTPS://quarlix.test/", false},
      {"https:///path", false},
      {"quarlix.test", false},
  };
  for (const auto& [link, allowed] : cases) {
    SCOPED_TRACE(link);
    const auto host = https_link_host(link);
    EXPECT_EQ(host && is_allowed_link(*host, "quarlix.test"), allowed);
  }
  EXPECT_FALSE(is_allowed_link("quarlix.test", ""));
  EXPECT_FALSE(is_allowed_link(".", ""));
  EXPECT_TRUE(is_allowed_link("discord.gg", ""));
}

TEST(ConsoleRequests, ReadTheirFieldsByTheirOwnRules) {
  const auto read = [](std::string_view body) { return read_console_request(body, "Alpha", Path("/games/alpha")); };
  EXPECT_FALSE(read("{not json"));
  const auto plain = read(R"("text")");
  ASSERT_TRUE(plain);
  EXPECT_EQ(std::tuple(plain->method, plain->id, plain->first_argument, plain->number),
            std::tuple(std::string(), std::int64_t{0}, std::string(), std::int64_t{0}));
  EXPECT_EQ(plain->profile_name, "Alpha");

  const struct {
    std::string_view body;
    std::string method;
    std::int64_t id;
    std::string first;
    std::int64_t number;
  } cases[] = {
      {R"({"id":5,"method":"win","args":["resize",17]})", "win", 5, "resize", 17},
      {R"({"id":-3,"method":7,"args":[1,2.5]})", "", -3, "", 0},
      {R"({"id":1.5,"method":"win","args":["drag"]})", "win", 0, "drag", 0},
      {R"({"id":9223372036854775807,"args":"resize"})", "", 9223372036854775807, "", 0},
      {R"({"id":9223372036854775808,"args":[null,-4]})", "", 0, "", -4},
      {R"({"id":"5","args":[]})", "", 0, "", 0},
  };
  for (const auto& [body, method, id, first, number] : cases) {
    SCOPED_TRACE(body);
    const auto request = read(body);
    ASSERT_TRUE(request);
    EXPECT_EQ(std::tuple(request->method, request->id, request->first_argument, request->number),
              std::tuple(method, id, first, number));
  }
}

TEST(ConsoleRequests, RepliesCarryNullDataOnFailureAndNoDiagnostic) {
  EXPECT_EQ(to_json_text(console_reply(4, Json(false))), R"({"id":4,"ok":true,"data":false})");
  EXPECT_EQ(to_json_text(console_reply(0, fail("unknown call"))),
            R"({"id":0,"ok":false,"data":null,"error":"unknown call"})");
}

}  // namespace
}  // namespace mirn
