#include "accounts/account_store.h"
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

}  // namespace
}  // namespace mirn
