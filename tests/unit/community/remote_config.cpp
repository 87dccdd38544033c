#include "community/remote_config.h"

#include "community/backend.h"
#include "support/support.h"

namespace mirn {
namespace {

TEST(RemoteConfig, KeepsTheFirstItemsAndUsablePartners) {
  auto news = Json::array();
  for (int i = 0; i < 70; i++) news.push_back(i);
  auto partners = Json::array();
  for (int i = 0; i < 30; i++) {
    partners.push_back(
        {{"id", fmt::format("p{}", i)}, {"name", "P"}, {"host", "play.test:25565"}, {"backend", "Quarlix"}});
  }
  partners.insert(partners.begin(), Json{{"id", "bad"}, {"name", "B"}, {"host", "a b"}});
  partners.insert(partners.begin(), Json{{"id", "port"}, {"name", "B"}, {"host", "a:123456"}});
  partners.insert(partners.begin(), Json{{"id", "ok"}, {"name", "O"}, {"host", "x.test"}, {"backend", "tesmoor"}});
  const auto config =
      must(read_remote_config(to_json_text({{"news", news}, {"notice", "hi"}, {"partners", partners}})));
  EXPECT_EQ(config.news.size(), 60U);
  EXPECT_EQ(config.news.back(), 59);
  ASSERT_EQ(config.partners.size(), 24U);
  EXPECT_EQ(config.partners[0].backend, "tesmoor");
  EXPECT_EQ(config.partners[1].id, "p0");
  EXPECT_EQ(config.partners[1].backend, "");
}

TEST(RemoteConfig, RefusesWhatItCannotTrust) {
  for (const auto* text : {R"({"notice": null})", R"({"news": {}})", R"({"notice": "a", "notice": "b"})", "[]"}) {
    EXPECT_FALSE(read_remote_config(text).has_value()) << text;
  }
}

TEST(OfflineFailure, ByTransportAndGatewayStatus) {
  EXPECT_TRUE(is_offline_failure(Error{"x", Cause::kTransport}));
  EXPECT_TRUE(is_offline_failure(Error{"Ghost not found", Cause::kHttpStatus, 503}));
  EXPECT_TRUE(is_offline_failure(Error{"backend: HTTP 522", Cause::kHttpStatus, 522}));
  // The backend's own words never decide.
  EXPECT_FALSE(is_offline_failure(Error{"host connection timed out", Cause::kHttpStatus, 404}));
  EXPECT_FALSE(is_offline_failure(Error{"not reachable", Cause::kOther}));
}

}  // namespace
}  // namespace mirn
