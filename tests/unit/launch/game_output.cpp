/*
 * Follows the game's output from raw bytes to the page. The reader splits bytes into lines,
 * removes the session token and writes a copy, while process_game_lines takes finished lines,
 * stores the newest with a running count and reacts to certain texts. Forwarding to the page
 * happens later on another thread, so those tests poll, whereas the stored lines can be read at
 * once. Most state sits in the process-wide game registry under a profile name, and the fixture
 * empties it around each test.
 */
#include "base/text.h"
#include "config/settings_store.h"
#include "core/files.h"
#include "game/registry.h"
#include "launch/game_watchers.h"
#include "launch/stop_game.h"
#include "platform/child.h"
#include "support/support.h"
#include "support/ui_recorder.h"

namespace mirn {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

class GameOutputTest : public TempFolderTest {
 protected:
  GameOutputTest() {
    *lock_game_registry() = GameRegistry{};
    recorder.take();
  }
  ~GameOutputTest() override { *lock_game_registry() = GameRegistry{}; }

  // Lines are forwarded a moment later, on a thread of their own.
  std::vector<Json> game_log_events(const std::string& profile, std::size_t count) {
    // Taking events empties the recorder, so events of other profiles are kept in the forwarded
    // list for a later call. The result is rebuilt on each pass from that list. After five seconds
    // it returns what it has, so callers must check the size themselves.
    std::vector<Json> found;
    poll_until(
        [&] {
          for (auto& event : recorder.take_page_events("gameLog")) forwarded.push_back(std::move(event));
          found.clear();
          for (const auto& event : forwarded) {
            if (text_at(event, "profile") == profile) found.push_back(event);
          }
          return found.size() >= count;
        },
        5s, 20ms);
    // Removes what is being returned, so the next call for this profile sees only newer events.
    std::erase_if(forwarded, [&](const Json& event) { return text_at(event, "profile") == profile; });
    return found;
  }

  static std::vector<std::string> lines_of(const std::string& profile) {
    std::vector<std::string> lines;
    const auto log = read_game_log(profile);
    for (const auto& line : list_at(log, "lines")) lines.push_back(as_text(line));
    return lines;
  }

  // Runs a reader over `bytes` as if the game had printed them, with its own log file.
  std::string read_output(const std::string& profile, std::string_view bytes, std::string token = {}) {
    const auto input = folder / "output.bin";
    must(write_file(input, bytes));
    const auto copy = folder / "latest-game.log";
    // The copy is truncated on each call, so it holds the output of one reader only. The slot is
    // shared and guarded because the reader gets it as a holder whose file can be taken away.
    auto slot = std::make_shared<Guarded<std::optional<platform::File>>>(
        must(platform::File::open(copy, platform::OpenMode::kTruncate)));
    read_game_output(profile, must(platform::File::open(input, platform::OpenMode::kRead)), slot, std::move(token));
    // Closes the copy before it is read back.
    slot->lock()->reset();
    return must(read_file(copy));
  }

  UiRecorder recorder;
  std::vector<Json> forwarded;
};

TEST_F(GameOutputTest, KeepsTheNewestLinesAndCountsAll) {
  for (int i = 1; i <= 4001; i += 1000) {
    std::vector<std::string> batch;
    for (int j = i; j < i + 1000 && j <= 4001; ++j) batch.push_back(fmt::format("line {}", j));
    process_game_lines("ring", std::move(batch));
  }
  auto log = read_game_log("ring");
  EXPECT_EQ(list_at(log, "lines").size(), kMaxGameLines);
  EXPECT_EQ(as_text(list_at(log, "lines").front()), "line 2");
  EXPECT_EQ(as_text(list_at(log, "lines").back()), "line 4001");
  // The count covers dropped lines too, so it is one more than the number of lines kept.
  EXPECT_EQ(integer_at(log, "seq"), 4001);

  clear_game_log("ring");
  process_game_lines("ring", {"after"});
  process_game_lines("ring", {});
  EXPECT_THAT(lines_of("ring"), ElementsAre("after"));
  // Clearing removes the lines but not the count: 4001 goes on to 4002, and the empty batch adds
  // nothing.
  EXPECT_EQ(integer_at(read_game_log("ring"), "seq"), 4002);
}

TEST_F(GameOutputTest, ForwardsTheLinesOfAMomentInOneEventPerProfile) {
  for (int i = 1; i <= 10; ++i) process_game_lines("batch-a", {fmt::format("a{}", i)});
  process_game_lines("batch-b", {"b1", "b2"});
  // This call also collects the event of batch-b, which waits in the forwarded list until it is
  // asked for below.
  const auto a = game_log_events("batch-a", 1);
  ASSERT_EQ(a.size(), 1);
  // The ten calls arrive as one event whose "seq" is the number of its last line. Each profile
  // counts for itself, so batch-b ends at 2.
  EXPECT_EQ(a[0], json(R"({"lines": ["a1","a2","a3","a4","a5","a6","a7","a8","a9","a10"], "seq": 10,
                           "profile": "batch-a"})"));
  EXPECT_EQ(game_log_events("batch-b", 1), std::vector{json(R"({"lines": ["b1","b2"], "seq": 2,
                                                                "profile": "batch-b"})")});
  // A later line gets a pass of its own.
  process_game_lines("batch-a", {"a11"});
  EXPECT_EQ(game_log_events("batch-a", 1), std::vector{json(R"({"lines": ["a11"], "seq": 11,
                                                                "profile": "batch-a"})")});
}

TEST_F(GameOutputTest, AStopReachesThePageLikeALineOfTheGame) {
  auto game = must(platform::spawn(child_command({"sleep", "60000"})));
  register_launch("stopped");
  set_game_state("stopped", "running", "Minecraft is running");
  // stop_game gets only the profile, so the record must hold the process id. The lock is a
  // temporary that ends with this statement and is free again when stop_game runs.
  game_record(*lock_game_registry(), "stopped").pid = game.process->id();

  ASSERT_TRUE(stop_game("stopped"));
  // The child would sleep for a minute, so an end within ten seconds shows that it was really
  // stopped.
  EXPECT_TRUE(game.process->wait_for(10s).has_value());
  const auto events = game_log_events("stopped", 1);
  ASSERT_EQ(events.size(), 1);
  EXPECT_EQ(member(events[0], "lines"), json(R"(["[Launcher] Minecraft was stopped"])"));
}

TEST_F(GameOutputTest, ForwardsNoMoreLinesThanTheRecordKeepsWhenTheGameFloods) {
  std::vector<std::string> flood;
  for (int i = 1; i <= 5000; ++i) flood.push_back(fmt::format("f{}", i));
  process_game_lines("flood", std::move(flood));
  const auto events = game_log_events("flood", 1);
  ASSERT_EQ(events.size(), 1);
  EXPECT_EQ(list_at(events[0], "lines").size(), kMaxGameLines);
  EXPECT_EQ(as_text(list_at(events[0], "lines").front()), "f1001");
  // The event holds f1001 to f5000. With 4,000 lines and a count of 5000, a receiver can work out
  // that 1,000 lines before them were dropped.
  EXPECT_EQ(integer_at(events[0], "seq"), 5000);
}

TEST_F(GameOutputTest, SignalsTheLoadedGameForEachSoundEngineLine) {
  register_launch("loads");
  process_game_lines("loads", {"[Render thread/INFO]: Sound engine started", "x", "Sound engine started"});
  const auto signal = game_record(*lock_game_registry(), "loads").loaded;
  ASSERT_TRUE(signal);
  // The signal counts and each successful wait uses up one: two matching lines allow two waits,
  // and the third finds nothing. The text matches with or without the log prefix.
  EXPECT_TRUE(signal->wait_for(0ms));
  EXPECT_TRUE(signal->wait_for(0ms));
  EXPECT_FALSE(signal->wait_for(0ms));
}

TEST_F(GameOutputTest, ReadsLinesAsTheGameWroteThemWithoutTheToken) {
  const auto copy = read_output("reader",
                                "[12:00:00] [main/INFO]: Setting user: Steve\r\n"
                                "[12:00:01] [Render thread/INFO]: an info line\n"
                                "[12:00:02] [Render thread/ERROR]: it broke\n"
                                "java.lang.IllegalStateException: at once\n"
                                "an error in lower case\r\r\n"
                                "bad \xff byte\n"
                                "(Session ID is token:s3cr3t-token:u-1)\n"
                                "\n"
                                "no line end",
                                "s3cr3t-token");
  // Every carriage return at a line end goes, even a double one, and a byte that is not UTF-8
  // becomes U+FFFD. An empty line is kept, and text without a line end still counts as a line when
  // the input ends.
  const std::vector<std::string> expected = {"[12:00:00] [main/INFO]: Setting user: Steve",
                                             "[12:00:01] [Render thread/INFO]: an info line",
                                             "[12:00:02] [Render thread/ERROR]: it broke",
                                             "java.lang.IllegalStateException: at once",
                                             "an error in lower case",
                                             "bad \uFFFD byte",
                                             "(Session ID is token:[redacted]:u-1)",
                                             "",
                                             "no line end"};
  EXPECT_EQ(lines_of("reader"), expected);
  EXPECT_EQ(copy, join(expected, "\n") + "\n");
  // Only the user line, the ERROR line and the exception line also go out as "log" events. The
  // word "error" in lower case is not enough.
  EXPECT_EQ(recorder.take_page_events("log"),
            (std::vector<Json>{Json(expected[0]), Json(expected[2]), Json(expected[3])}));
}

TEST_F(GameOutputTest, JoinsLinesAndCharactersThatTheReadBufferSplits) {
  // The first read ends inside the "ü"; the token is split between reads too.
  const auto long_line = std::string(65'535, 'a') + "ü";
  // With reads of 65,536 bytes, this line starts at offset 65,538, after the 65,537 bytes above
  // and their line end. Its token then starts at 131,071, the last byte of the second read, so "T"
  // and "OKEN!" arrive apart. Removing the token from each read alone would miss it.
  const auto token_line = std::string(65'536 - 3, 'b') + "TOKEN!";
  read_output("split", long_line + "\n" + token_line + "\n", "TOKEN!");
  const auto lines = lines_of("split");
  ASSERT_EQ(lines.size(), 2);
  EXPECT_EQ(lines[0], long_line);
  EXPECT_EQ(lines[1], std::string(65'536 - 3, 'b') + "[redacted]");
}

TEST_F(GameOutputTest, RecordsTheServerThatTheGameJoins) {
  // Starts from an empty list, so the comparison below can expect exactly one entry.
  lock_settings()->recent_servers.clear();
  process_game_lines("joins", {"[Render thread/INFO]: Connecting to Play.Example.NET., 25566"});
  std::vector<Json> events;
  poll_until(
      [&] {
        for (auto& event : recorder.take_page_events("recentServers")) events.push_back(std::move(event));
        return !events.empty();
      },
      5s, 20ms);
  ASSERT_EQ(events.size(), 1);
  const auto& entry = events[0].at(0);
  // The host is put in lower case, loses its final dot and gets the port after a colon. The name
  // is the same text, as the line gives no other.
  EXPECT_EQ(text_at(entry, "host"), "play.example.net:25566");
  EXPECT_EQ(text_at(entry, "name"), "play.example.net:25566");
  EXPECT_EQ(text_at(entry, "profile"), "joins");
  EXPECT_GT(integer_at(entry, "lastPlayed"), 0);
  // The page and the settings must hold the same entry, including its time.
  EXPECT_EQ(lock_settings()->recent_servers, std::vector{entry});
  EXPECT_THAT(recorder.take_page_events("log"), IsEmpty());
}

}  // namespace
}  // namespace mirn
