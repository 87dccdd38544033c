#include "accounts/account_store.h"
#include "accounts/sign_in_support.h"
#include "api/dispatcher.h"
#include "community/backend.h"
#include "core/files.h"
#include "support/support.h"

namespace mirn {
namespace {

class AccountRequests : public TempFolderTest {
 protected:
  AccountRequests() { forget_cached_accounts(); }
  ~AccountRequests() override {
    std::ignore = save_community_login(std::nullopt);
    forget_cached_accounts();
  }

  /// The `login` event of a `loginStart`, whose sign-in window signs in as `email`, or is closed without `email`.
  static Json login_start_as(StandIns& services, std::optional<std::string_view> email) {
    UiRecorder recorder;
    recorder.take();
    must(dispatch_request("loginStart", Arguments(Json::array())));
    std::string url;
    poll_until(
        [&] {
          for (auto& event : recorder.take()) {
            if (auto* open = std::get_if<OpenSignInWindow>(&event)) url = open->url;
          }
          return !url.empty();
        },
        10s, 5ms);
    if (url.empty()) ADD_FAILURE() << "no sign-in window was asked for";
    deliver_sign_in_result(email ? SignInResult{as_text(microsoft(services, "authorize", {url, *email}))}
                                 : SignInResult{fail("Microsoft sign-in was cancelled")});
    std::vector<Json> logins;
    poll_until([&] { return !(logins = recorder.take_page_events("login")).empty(); }, 10s, 5ms);
    if (logins.empty()) ADD_FAILURE() << "no login event";
    return logins.empty() ? Json() : logins.front();
  }
};

TEST_F(AccountRequests, TheCommunityLoginGoesOnlyWithTheRemovedAccount) {
  must(set_active_account(Account{.uuid = "aa11", .name = "Ada"}));
  must(save_community_login(BackendLogin{.token = "token-of-ada", .uuid = "aa11", .name = "AdaBuilds"}));
  const auto remove = [] { return dispatch_request("removeAccount", Arguments(json(R"(["aa11"])"))); };

  // A folder where the new accounts file is written makes the removal fail.
  const auto blocker = accounts_file_path().with_suffix(".tmp");
  must(create_directories(blocker));
  EXPECT_FALSE(remove());
  EXPECT_EQ(community_login().value_or(BackendLogin{}).token, "token-of-ada");
  EXPECT_TRUE(path_exists(community_login_path()));

  must(remove_tree(blocker));
  const auto state = must(remove());
  EXPECT_EQ(state["accounts"]["accounts"], Json::array());
  EXPECT_EQ(state["chat"]["loggedIn"], false);
  EXPECT_FALSE(path_exists(community_login_path()));
}

// The community login belongs to the account before: a sign-in drops it, even when it signs the same player in
// again, and a closed sign-in window keeps it.
TEST_F(AccountRequests, ASignInForgetsTheCommunityLoginOfTheAccountBefore) {
  NEED_SIGN_IN_STAND_INS();
  sign_in_as(*services, "ada@example.test");
  const auto ada = signed_in();
  must(save_community_login(BackendLogin{.token = "token-of-ada", .uuid = ada.uuid, .name = ada.name}));

  EXPECT_EQ(login_start_as(*services, std::nullopt), json(R"({"ok":false,"cancelled":true})"));
  EXPECT_EQ(community_login().value_or(BackendLogin{}).token, "token-of-ada");

  // The backend refuses the new login that the sign-in asks for after, so that none is stored.
  const auto asked = services->requests("/auth/launcher").size();
  services->fault("backend.quarlix.test/auth/launcher", {{"status", 503}, {"body", "{}"}, {"times", 1}});
  EXPECT_EQ(member(login_start_as(*services, "ada@example.test"), "ok"), true);
  EXPECT_TRUE(poll_until([&] { return services->requests("/auth/launcher").size() > asked; }, 10s, 5ms))
      << "without a login the sign-in asks the backend for one";
  EXPECT_FALSE(community_login().has_value());
  EXPECT_FALSE(path_exists(community_login_path()));
}

}  // namespace
}  // namespace mirn
