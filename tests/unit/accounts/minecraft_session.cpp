#include "accounts/minecraft_session.h"

#include "accounts/sign_in_support.h"
#include "config/settings_store.h"
#include "core/cancel.h"

namespace mirn {
namespace {

class MinecraftSession : public TempFolderTest {
 public:
  MinecraftSession() { forget_cached_accounts(); }
  ~MinecraftSession() override {
    // Refusals and the offline state would reach the next test, so they are undone here even when
    // a test stops halfway. Without running services there is nothing to undo.
    if (auto* services = StandIns::shared()) {
      microsoft(*services, "refuse", {nullptr});
      services->command({{"do", "offline"}, {"value", false}});
    }
    forget_cached_accounts();
  }

  // Tests compare with a count taken earlier, since signing in makes requests of its own.
  static std::size_t count(StandIns& services, std::string_view pattern) { return services.requests(pattern).size(); }

  // Works only for an account already stored and leaves the active mark where it is.
  static void set_stored(const Account& account) { must(replace_stored_account(account)); }
};

TEST_F(MinecraftSession, SigningInStoresTheActiveAccountAndSwitchesToDirectLaunches) {
  NEED_SIGN_IN_STAND_INS();
  // Starts from the other mode, so that "direct" at the end proves the switch.
  lock_settings()->launch_mode = "official";
  // What the caller drops with the account before happens with the new one stored and before the page hears.
  std::string stored_then;
  // Starts at 1, so a callback that never ran fails the check for 0 below.
  std::size_t logins_then = 1;
  const auto login = sign_in_as(*services, "bo@example.test", {}, [&] {
    stored_then = active_account().value_or(Account{}).name;
    logins_then = UiRecorder().take_page_events("login").size();
  });
  EXPECT_EQ(login, json(R"({"ok":true,"name":"BoMines","uuid":"7d1e0b95c4a84f6e9b23d8a0f1c5e742"})"));
  EXPECT_EQ(stored_then, "BoMines");
  EXPECT_EQ(logins_then, 0U);
  const auto account = active_account();
  ASSERT_TRUE(account);
  EXPECT_EQ(account->xuid, "2535400000000002");
  EXPECT_THAT(account->access_token, testing::StartsWith("mc-"));
  EXPECT_THAT(account->refresh_token, testing::StartsWith("refresh-"));
  // A day of lifetime, with 5 s of room for the time the sign-in takes.
  EXPECT_NEAR(static_cast<double>(account->expires_at), static_cast<double>(now_in_seconds() + 86400), 5);
  EXPECT_EQ(settings_snapshot().launch_mode, "direct");

  // Again with the same account: its place stays and its tokens are new.
  must(set_active_account(Account{.uuid = "other", .name = "Other"}));
  // The account added above was active and last. Signing in must move the mark back without adding
  // a third entry or changing the order.
  sign_in_as(*services, "bo@example.test");
  const auto stored = must(load_accounts());
  ASSERT_EQ(stored.accounts.size(), 2U);
  EXPECT_EQ(stored.accounts[0].uuid, account->uuid);
  EXPECT_NE(stored.accounts[0].access_token, account->access_token);
  EXPECT_EQ(stored.active, account->uuid);
  EXPECT_TRUE(
      list_at(services->command({{"do", "get"}, {"service", "microsoft"}, {"key", "violations"}}), "value").empty());
}

// A certificate that the system refuses fails each step that reaches Xbox Live with words for the player.
TEST_F(MinecraftSession, ARefusedCertificateEndsEachStepWithItsText) {
  NEED_SIGN_IN_STAND_INS();
  sign_in_as(*services, "ada@example.test");
  auto due = signed_in();
  // An expiry of now forces valid_session to refresh, and so to reach the host with the refused
  // certificate.
  due.expires_at = now_in_seconds();
  set_stored(due);
  const auto refuse = [&](const char* kind) {
    services->command({{"do", "certificate"}, {"host", "xsts.auth.xboxlive.com"}, {"kind", kind}});
  };
  refuse("untrusted");

  const auto login = sign_in_as(*services, "bo@example.test");
  EXPECT_EQ(member(login, "ok"), false);
  EXPECT_THAT(text_at(login, "error"),
              testing::StartsWith("could not reach Xbox Live - check your internet connection (tls: "));
  EXPECT_THAT(error_of(valid_session()), testing::HasSubstr("could not reach Xbox Live"));
  EXPECT_EQ(signed_in().access_token, due.access_token) << "the stored login stays";

  // With the certificate accepted, the same stored login refreshes, so the failed attempt did not
  // use it up.
  refuse("valid");
  EXPECT_GT(must(valid_session()).expires_at, now_in_seconds());
}

TEST_F(MinecraftSession, ALoginWithoutALifetimeIsRefreshedAtItsNextUse) {
  NEED_SIGN_IN_STAND_INS();
  // Null leaves the lifetime out of the reply. It is set back right after the sign-in, so the
  // refresh below gets a full day again.
  services->command({{"do", "set"}, {"service", "microsoft"}, {"key", "expiresIn"}, {"value", nullptr}});
  sign_in_as(*services, "ada@example.test");
  services->command({{"do", "set"}, {"service", "microsoft"}, {"key", "expiresIn"}, {"value", 86400}});
  // Without a lifetime the login counts as expiring now, which makes the next use refresh it.
  EXPECT_NEAR(static_cast<double>(signed_in().expires_at), static_cast<double>(now_in_seconds()), 5);
  const auto refreshes = count(*services, "oauth20_token.srf");
  EXPECT_GT(must(valid_session()).expires_at, now_in_seconds() + 80'000);
  EXPECT_EQ(count(*services, "oauth20_token.srf"), refreshes + 1);
}

TEST_F(MinecraftSession, ParallelCallersCauseOneRefresh) {
  NEED_SIGN_IN_STAND_INS();
  sign_in_as(*services, "ada@example.test");
  auto account = signed_in();
  account.expires_at = now_in_seconds() + 299;  // Inside the margin of 300 s.
  set_stored(account);
  const auto refreshes = count(*services, "oauth20_token.srf");

  // Sized before the threads start and not changed after, so each thread can write to its own
  // element by reference.
  std::vector<Result<Account>> results(8);
  {
    // The threads join at the end of this block, so the results and the count are final when read.
    std::vector<std::jthread> callers;
    for (auto& result : results) callers.push_back(must(start_thread([&result] { result = valid_session(); })));
  }
  // The caller that comes first refreshes; the other seven get the token it stored.
  EXPECT_EQ(count(*services, "oauth20_token.srf"), refreshes + 1);
  for (const auto& result : results) {
    ASSERT_TRUE(result) << result.error().text;
    EXPECT_NE(result->access_token, account.access_token);
    EXPECT_EQ(result->access_token, signed_in().access_token);
  }
}

TEST_F(MinecraftSession, TheTokenIsConfirmedEvery900SecondsAndRenewedWhenRefused) {
  NEED_SIGN_IN_STAND_INS();
  ClockShift clock;
  sign_in_as(*services, "bo@example.test");
  auto account = signed_in();
  // A minute outside the margin: no refresh, however long a loaded machine takes between the steps.
  account.expires_at = now_in_seconds() + 360;
  set_stored(account);
  const auto profiles = count(*services, "/minecraft/profile");
  EXPECT_EQ(must(valid_session()).access_token, account.access_token);
  EXPECT_EQ(must(valid_session()).access_token, account.access_token);
  // Two calls but one profile request: the first confirms the token, the second relies on that.
  EXPECT_EQ(count(*services, "/minecraft/profile"), profiles + 1);

  // A day of lifetime keeps the expiry out of play, so only the age of the confirmation matters
  // from here.
  account.expires_at = now_in_seconds() + 86400;
  set_stored(account);
  // At 899 s the confirmation still holds; one second more makes 900 and the next call has to ask
  // again.
  clock.advance(899'000ms);
  std::ignore = must(valid_session());
  EXPECT_EQ(count(*services, "/minecraft/profile"), profiles + 1);
  clock.advance(1'000ms);
  services->command({{"do", "offline"}, {"value", true}});
  EXPECT_EQ(must(valid_session()).access_token, account.access_token) << "offline keeps the stored token";
  services->command({{"do", "offline"}, {"value", false}});

  // The clock has not moved since the offline call, so the profile is asked again: an attempt that
  // failed offline does not count as a confirmation. The refusal then leads to a refresh.
  microsoft(*services, "expireMinecraftTokens");
  const auto renewed = must(valid_session());
  EXPECT_NE(renewed.access_token, account.access_token);
  EXPECT_EQ(find_account(account.uuid)->access_token, renewed.access_token);
}

// Microsoft spends the old refresh token when it reads the request: a launch stopped while the reply is on its way
// must still keep the new one, or the player has to sign in again.
TEST_F(MinecraftSession, ACancelDuringTheTokenRequestKeepsTheRotatedRefreshToken) {
  NEED_SIGN_IN_STAND_INS();
  sign_in_as(*services, "ada@example.test");
  const auto before = signed_in();
  const auto refreshes = count(*services, "oauth20_token.srf");
  const auto securities = count(*services, "/xsts/authorize");
  // Holds back one reply until it is released by its id; the request itself still arrives and is
  // counted.
  services->fault("oauth20_token.srf", {{"stall", true}, {"times", 1}, {"id", "token reply"}});
  const CancelToken stop;
  std::optional<Result<Account>> refreshed;
  {
    const auto worker = must(start_thread([&] {
      const CancelScope scope(stop);
      refreshed = refresh_account(before);
    }));
    // Waits for the request to arrive. A cancel before that could stop the refresh with the old
    // token unspent, which is not the case under test.
    EXPECT_TRUE(poll_until([&] { return count(*services, "oauth20_token.srf") > refreshes; }, 10s, 5ms));
    // Cancelled before the reply is let go, so the reply is sure to meet a refresh already
    // cancelled.
    stop.cancel();
    services->command({{"do", "release"}, {"id", "token reply"}});
  }
  ASSERT_TRUE(refreshed);
  EXPECT_EQ(error_of(*refreshed), "cancelled");
  const auto kept = signed_in();
  EXPECT_THAT(kept.refresh_token, testing::StartsWith("refresh-"));
  EXPECT_NE(kept.refresh_token, before.refresh_token) << "the rotated refresh token is stored";
  EXPECT_EQ(kept.access_token, before.access_token) << "nothing runs after the cancel";
  EXPECT_EQ(count(*services, "/xsts/authorize"), securities) << "nor Xbox Live after it";

  // The kept token works for a full refresh, which shows it is the one the service now expects.
  const auto renewed = must(refresh_account(kept));
  EXPECT_NE(renewed.access_token, before.access_token);
  EXPECT_TRUE(
      list_at(services->command({{"do", "get"}, {"service", "microsoft"}, {"key", "violations"}}), "value").empty());
}

TEST_F(MinecraftSession, RepliesThatAreNoJsonOrLargerThan4MiBReadAsNull) {
  NEED_STAND_INS();
  const std::string exactly(4'194'302, 'x');  // With its quotes, 4 MiB.
  const std::pair<std::string, Json> cases[] = {
      {R"({"id":"a"})", json(R"({"id":"a"})")},
      {"<html>busy</html>", nullptr},
      {to_json_text(exactly), exactly},
      {to_json_text(exactly + "x"), nullptr},
  };
  for (const auto& [body, expected] : cases) {
    // Each fault serves one request, so every case gets its own body.
    services->fault("api.minecraftservices.com/minecraft/profile", {{"status", 200}, {"body", body}, {"times", 1}});
    const auto reply = must(get_minecraft_profile("token"));
    // Only the body reads as null; the status still comes through, and the call itself succeeds.
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.body, expected) << body.substr(0, 40);
  }
}

TEST_F(MinecraftSession, RefreshFailures) {
  NEED_SIGN_IN_STAND_INS();
  sign_in_as(*services, "ada@example.test");
  const auto ada = signed_in();
  sign_in_as(*services, "bo@example.test");
  const auto bo = signed_in();

  microsoft(*services, "refuse", {"expired-refresh"});
  EXPECT_EQ(error_of(refresh_account(bo)), "Sign in again: the Microsoft sign-in of BoMines has expired");
  // Lifted at once, so the steps below fail for their own reasons and not for this one.
  microsoft(*services, "refuse", {nullptr});

  // The services accept this refresh token but answer with the other account's identity. The
  // result is refused, and the stored login stays as it was.
  auto swapped = bo;
  swapped.refresh_token = ada.refresh_token;
  EXPECT_EQ(error_of(refresh_account(swapped)), "Refreshed account identity does not match");
  EXPECT_EQ(find_account(bo.uuid)->access_token, bo.access_token);

  services->command({{"do", "offline"}, {"value", true}});
  EXPECT_TRUE(failed_with(refresh_account(bo), Cause::kTransport)) << "the client's own text is passed on";
  services->command({{"do", "offline"}, {"value", false}});

  must(remove_account(bo.uuid));
  // The copy in hand still has its tokens, but a refresh has no stored account left to go to.
  EXPECT_EQ(error_of(refresh_account(bo)), "Account was removed");
  // Removing bo passed the mark to ada, whom the first sign-out removes. The second finds none
  // active and changes nothing.
  must(set_active_account(std::nullopt));
  must(set_active_account(std::nullopt));
  EXPECT_EQ(error_of(valid_session()), "not logged in");
}

}  // namespace
}  // namespace mirn
