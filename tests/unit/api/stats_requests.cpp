#include "api/dispatcher.h"
#include "community/backend.h"
#include "config/settings_store.h"
#include "support/stand_ins.h"
#include "support/support.h"

namespace mirn {
namespace {

class StatsRequestTest : public TempFolderTest {
 protected:
  void SetUp() override {
    services_ = StandIns::shared();
    if (services_ == nullptr) GTEST_SKIP() << "Node is needed for the stand-in services";
    must(save_community_login(std::nullopt));
    // The tier requests go where the settings point; earlier tests may have pointed them elsewhere.
    lock_settings()->backend_url.clear();
  }
  void TearDown() override { std::ignore = save_community_login(std::nullopt); }

  void log_in() {
    const auto token = services_->command(
        {{"do", "call"}, {"service", "community"}, {"method", "issueToken"}, {"args", {"5a7e5a7e", "Kestrel"}}});
    must(save_community_login(BackendLogin{as_text(member(token, "result")), "5a7e5a7e", "Kestrel", 0, ""}));
  }

  static Reply request(std::string_view method, std::string_view args) {
    return dispatch_request(method, Arguments(json(args)));
  }

  /// The addresses asked since the last call, with the backend's host taken off.
  std::vector<std::string> asked() {
    std::vector<std::string> paths;
    const auto all = services_->requests("backend.quarlix.test/");
    for (auto index = seen_; index < all.size(); ++index) {
      const auto& url = text_at(all[index], "url");
      paths.push_back(url.substr(url.find(".test/") + 5));
    }
    seen_ = all.size();
    return paths;
  }

  StandIns* services_ = nullptr;
  std::size_t seen_ = 0;
};

TEST_F(StatsRequestTest, PathsAndBodies) {
  log_in();
  asked();
  EXPECT_EQ(text_at(must(request("stats", "[]")), "name"), "Kestrel");
  EXPECT_EQ(error_of(request("stats", R"(["two words&more"])")), "shop request failed (HTTP 404): No such player");
  EXPECT_TRUE(request("leaderboard", R"([""])"));
  EXPECT_EQ(must(request("leaderboardHidden", R"(["yes"])")), json(R"({"hidden":false})"));
  EXPECT_THAT(asked(), testing::ElementsAre("/stats", "/stats?name=two+words%26more", "/leaderboard?board=playtime",
                                            "/me/leaderboard"));
}

TEST_F(StatsRequestTest, TiersNeedNoLoginAndRefuseWhatIsNoUuid) {
  asked();
  EXPECT_FALSE(list_at(must(request("tierList", "[]")), "entries").empty());
  EXPECT_EQ(text_at(must(request("tiers", R"([" 2f9c7a41b3e04d0f8a66c1d25e7b9f03 "])")), "name"), "AdaBuilds");
  for (const auto* uuid : {R"(["   "])", R"(["0123456789012345678901234567890123456"])", "[]"}) {
    EXPECT_EQ(error_of(request("tiers", uuid)), "log in to see your Stelmor tiers") << uuid;
  }
  EXPECT_THAT(asked(), testing::ElementsAre("/tiers/list?mode=overall&limit=100",
                                            "/tiers?uuid=2f9c7a41b3e04d0f8a66c1d25e7b9f03"));
  for (const auto& sent : services_->requests("/tiers")) {
    EXPECT_FALSE(member(member(sent, "headers"), "authorization").is_string());
  }
  EXPECT_EQ(error_of(request("stats", "[]")), "Connect your Mirn account to use the shop");
}

}  // namespace
}  // namespace mirn
