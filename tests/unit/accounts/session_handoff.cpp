/*
 * Checks how a running game gets a newer access token through files. A test writes a request into
 * the data folder, calls answer_session_request or lets the watchers run, and then reads the
 * answer from the game's own folder. The watch carries the state between calls: the token the game
 * last got and whether a renewed one was handed over. Cases that reuse one watch therefore have to
 * put that state back first.
 */
#include "accounts/session_handoff.h"

#include "accounts/minecraft_session.h"
#include "accounts/sign_in_support.h"
#include "core/paths.h"

namespace mirn {
namespace {

constexpr std::string_view kUuid = "2f9c7a41b3e04d0f8a66c1d25e7b9f03";

class SessionHandoff : public TempFolderTest {
 public:
  // The game starts with "start-token" while the account store holds "stored-token". This
  // difference is what makes an answer possible without any refresh.
  SessionHandoff() {
    forget_cached_accounts();
    must(set_active_account(stored));
    watch.game = {CancelToken(), stored.expires_at, "start-token", instance_dir("Main Profile"), stored.uuid};
    watch.last_token = "start-token";
  }
  ~SessionHandoff() override { forget_cached_accounts(); }

  // The default uuid is kUuid in capitals and with dashes, so ordinary requests also show that
  // neither matters. A negative age puts the creation time in the future.
  void ask(std::string_view game_dir, std::int64_t age_ms = 0,
           std::string_view uuid = "2F9C7A41-B3E0-4D0F-8A66-C1D25E7B9F03") {
    must(write_file(data_dir() / "session-request.json",
                    to_json_text({{"gameDir", game_dir}, {"created", unix_time_ms() - age_ms}, {"uuid", uuid}})));
  }

  bool request_waits() { return path_exists(data_dir() / "session-request.json"); }
  Path answer() { return watch.game.game_dir / "quarlix" / "session-refresh.json"; }
  // Gives empty text when there is no answer file, so one comparison covers both outcomes.
  std::string handed_token() { return is_file(answer()) ? text_at(must(read_json_file(answer())), "accessToken") : ""; }

  Account stored{std::string(kUuid), "AdaBuilds", "x", "stored-token", now_in_seconds() + 3600, "refresh"};
  SessionWatch watch;
};

TEST_F(SessionHandoff, HandsTheStoredTokenToTheGameThatAsked) {
  ask((folder / "other game").text());
  answer_session_request(watch);
  EXPECT_TRUE(request_waits()) << "a request of another game stays for that game";

  // The folder does not exist, so the text decides: case and trailing separators do not count.
  ask(to_upper_ascii(watch.game.game_dir.text()) + "\\./");
  answer_session_request(watch);
  EXPECT_FALSE(request_waits());
  const auto written = must(read_json_file(answer()));
  EXPECT_EQ(text_at(written, "uuid"), kUuid);
  EXPECT_EQ(text_at(written, "accessToken"), "stored-token");
  // Five seconds of slack, as the clock runs on between writing and reading.
  EXPECT_NEAR(static_cast<double>(integer_at(written, "created")), static_cast<double>(unix_time_ms()), 5000);
  EXPECT_EQ(written.begin().key(), "uuid");
  EXPECT_TRUE(watch.renewed->load());
  // A leftover temporary file would still hold the token.
  EXPECT_FALSE(path_exists(answer().with_suffix(".tmp")));

  remove_session_handoff(watch.game.game_dir);
  EXPECT_FALSE(path_exists(answer())) << "the token must not outlive the game";
}

TEST_F(SessionHandoff, TheWatchersAnswerWhileTheGameRunsAndTakeTheTokenAwayAfter) {
  ClockShift clock;
  // Copies of a cancel token share one state, so cancelling this one also stops the watchers,
  // which were started with watch.game.
  const auto stop = watch.game.stop;
  must(start_session_watchers(watch.game));
  ask(watch.game.game_dir.text());
  const auto answered = poll_until(
      [&] {
        // Each poll moves the shared clock on by a second, so the watchers' waits pass without the
        // test sitting through them.
        clock.advance(1'000ms);
        return is_file(answer());
      },
      10s, 10ms);
  ASSERT_TRUE(answered);
  EXPECT_EQ(handed_token(), "stored-token");

  stop.cancel();
  EXPECT_TRUE(poll_until(
      [&] {
        clock.advance(1'000ms);
        return !path_exists(answer());
      },
      10s, 10ms));
}

TEST_F(SessionHandoff, DropsStaleForeignAndOrphanedRequests) {
  struct Case {
    const char* name;
    std::int64_t age_ms;
    std::string uuid;
    bool answered;
  };
  // The limit is 600,000 ms. The first case stays two seconds below it, because time passes
  // between ask() and the answer; one millisecond above is too old however fast the test runs.
  const Case cases[] = {
      {"ten minutes old", 600'000 - 2'000, std::string(kUuid), true},
      {"older than ten minutes", 600'001, std::string(kUuid), false},
      {"from the future", -60'000, std::string(kUuid), true},
      {"another player", 0, "7d1e0b95c4a84f6e9b23d8a0f1c5e742", false},
      {"no player", 0, "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // An answer leaves a file and a new last token behind. Both are put back, or a case could pass
    // on the result of the one before.
    std::ignore = remove_file_if_present(answer());
    watch.last_token = "start-token";
    ask(watch.game.game_dir.text(), c.age_ms, c.uuid);
    answer_session_request(watch);
    EXPECT_FALSE(request_waits()) << "a request for this game is taken, answered or not";
    EXPECT_EQ(handed_token(), c.answered ? "stored-token" : "");
  }

  // None of these is a whole number that fits a signed 64-bit time: a string, a fraction, a
  // negative number and 2^64 - 1. The request is written as raw text to get exactly these
  // spellings into the file.
  for (const auto* created : {R"("1.5")", "1.5", "-1", "18446744073709551615"}) {
    must(write_file(data_dir() / "session-request.json",
                    fmt::format(R"({{"gameDir":{},"created":{},"uuid":"{}"}})",
                                to_json_text(watch.game.game_dir.text()), created, kUuid)));
    std::ignore = remove_file_if_present(answer());
    watch.last_token = "start-token";
    answer_session_request(watch);
    EXPECT_EQ(handed_token(), "") << created;
  }

  std::ignore = remove_file_if_present(answer());
  watch.last_token = "start-token";
  must(remove_account(kUuid));
  ask(watch.game.game_dir.text());
  answer_session_request(watch);
  EXPECT_EQ(handed_token(), "") << "a removed account gets nothing";
  EXPECT_FALSE(check_session_expiry(watch, false)) << "nor a notice";
}

TEST_F(SessionHandoff, RefreshesAtMostEveryThirtySeconds) {
  NEED_SIGN_IN_STAND_INS();
  ClockShift clock;
  sign_in_as(*services, "ada@example.test");
  // With the stored token already in the game's hands, handing it over again would not help, so
  // the answer needs a refresh.
  watch.last_token = signed_in().access_token;  // The game holds the stored token already.
  // Counted after the sign-in, which may use the same address itself.
  const auto refreshes = services->requests("oauth20_token.srf").size();

  ask(watch.game.game_dir.text());
  answer_session_request(watch);
  ASSERT_EQ(services->requests("oauth20_token.srf").size(), refreshes + 1);
  const auto renewed = handed_token();
  EXPECT_EQ(renewed, signed_in().access_token);
  EXPECT_NE(renewed, "");

  ask(watch.game.game_dir.text());
  answer_session_request(watch);
  EXPECT_EQ(services->requests("oauth20_token.srf").size(), refreshes + 1) << "a second request within 30 s";
  // Exactly thirty seconds are enough for the next refresh, and that one brings a different token.
  clock.advance(30'000ms);
  ask(watch.game.game_dir.text());
  answer_session_request(watch);
  EXPECT_EQ(services->requests("oauth20_token.srf").size(), refreshes + 2);
  EXPECT_NE(handed_token(), renewed);
}

TEST_F(SessionHandoff, TellsThePageOnceBeforeTheGamesTokenExpires) {
  ClockShift clock;
  UiRecorder recorder;
  // Empties the recorder, so that the scripts taken later belong to this test.
  recorder.take();
  // With 301 seconds left there is no notice; one second later, at 300, there is.
  watch.game.expires_at = now_in_seconds() + 301;
  EXPECT_FALSE(check_session_expiry(watch, false));
  clock.advance(1'000ms);
  EXPECT_TRUE(check_session_expiry(watch, false));
  const auto scripts = recorder.take_scripts();
  ASSERT_EQ(scripts.size(), 1U);
  EXPECT_THAT(scripts[0], testing::HasSubstr(R"("type":"sessionNotice","data":{"en":"Your running Minecraft session)"));
  // The second argument says that the notice was already shown. The result stays true, but no new
  // script is sent.
  EXPECT_TRUE(check_session_expiry(watch, true));
  EXPECT_TRUE(recorder.take_scripts().empty()) << "once per game";

  watch.renewed->store(true);
  EXPECT_FALSE(check_session_expiry(watch, false)) << "a renewed token was handed over";
}

}  // namespace
}  // namespace mirn
