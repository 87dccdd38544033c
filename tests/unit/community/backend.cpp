#include "community/backend.h"

#include "config/settings_store.h"
#include "core/files.h"
#include "core/paths.h"
#include "net/net_state.h"
#include "platform/clock.h"
#include "platform/crypto.h"
#include "support/stand_ins.h"
#include "support/support.h"

namespace mirn {
namespace {

class StoredLoginTest : public TempFolderTest {
 protected:
  StoredLoginTest() { must(save_community_login(std::nullopt)); }
  ~StoredLoginTest() override { std::ignore = save_community_login(std::nullopt); }

  static void set_backend_setting(std::string_view url) { lock_settings()->backend_url = url; }
};

TEST_F(StoredLoginTest, SealedOnDiskAndGoneWhenCleared) {
  const BackendLogin login{"t0k3n-secret", "ab-CD", "Steve", 0, ""};
  must(save_community_login(login));
  EXPECT_EQ(community_login(), login);
  EXPECT_THAT(must(read_file(community_login_path())), testing::Not(testing::HasSubstr("t0k3n-secret")));
  must(save_community_login(std::nullopt));
  EXPECT_FALSE(community_login().has_value());
  EXPECT_FALSE(path_exists(community_login_path()));
  must(save_community_login(std::nullopt));  // deleting a missing file is fine
}

TEST_F(StoredLoginTest, ExpiryAndEmptyTokens) {
  must(save_community_login(BackendLogin{"a", "", "", -5, ""}));
  EXPECT_TRUE(community_login().has_value());
  must(save_community_login(BackendLogin{"a", "", "", unix_time_ms() - 1, ""}));
  EXPECT_FALSE(community_login().has_value());

  // A file without a token counts as none, and the file is read again at the next call.
  must(save_community_login(std::nullopt));
  const auto seal = [&](std::string_view plain) {
    must(write_file(community_login_path(), must(platform::protect_secret(plain, data_dir()))));
  };
  seal(R"({"token":"","uuid":"u"})");
  EXPECT_FALSE(community_login().has_value());
  seal(R"({"token":"b","uuid":"u","extra":1})");
  EXPECT_EQ(community_login()->token, "b");
}

TEST_F(StoredLoginTest, UnreadableFilesAreNoLogin) {
  for (const auto* plain : {R"({"token":"a","token":"b"})", R"({"token":5})", R"({"token":"a"} x)", "[]"}) {
    must(save_community_login(std::nullopt));
    must(write_file(community_login_path(), must(platform::protect_secret(plain, data_dir()))));
    EXPECT_FALSE(community_login().has_value()) << plain;
  }
}

TEST_F(StoredLoginTest, OnlyHttpsSettingsNameABackend) {
  set_backend_setting("  https://Backend.Example.test//  ");
  EXPECT_EQ(community_base_url(), "https://Backend.Example.test");
  EXPECT_TRUE(is_known_backend_url("https://backend.example.test/"));
  EXPECT_FALSE(is_known_backend_url(""));
  EXPECT_FALSE(is_known_backend_url("https://other.example.test"));

  // A login from the configured backend sends its requests there.
  must(save_community_login(BackendLogin{"a", "", "", 0, "https://backend.example.test/"}));
  EXPECT_EQ(community_base_url(), "https://backend.example.test");

  // Tokens would travel in the clear: the setting no longer counts, nor does a login from it.
  must(save_community_login(BackendLogin{"a", "", "", 0, "http://plain.example.test"}));
  set_backend_setting("http://plain.example.test");
  EXPECT_FALSE(is_known_backend_url("http://plain.example.test"));
  EXPECT_THAT(community_base_url(), testing::Not(testing::HasSubstr("plain.example.test")));
  set_backend_setting("");
}

class BackendAnswerTest : public StoredLoginTest {
 protected:
  void SetUp() override {
    services_ = StandIns::shared();
    if (services_ == nullptr) GTEST_SKIP() << "Node is needed for the stand-in services";
    set_backend_setting(kBase);
  }
  void TearDown() override { set_backend_setting(""); }

  std::string serve(std::string_view name, int status, std::string_view body) {
    const auto path = fmt::format("/{}/{}", testing::UnitTest::GetInstance()->current_test_info()->name(), name);
    services_->command({{"do", "serve"},
                        {"host", "backend.quarlix.test"},
                        {"path", path},
                        {"status", status},
                        {"body", encode_base64(body)}});
    return path;
  }

  static constexpr std::string_view kBase = "https://backend.quarlix.test";
  StandIns* services_ = nullptr;
};

TEST_F(BackendAnswerTest, StatusesAndBodies) {
  EXPECT_EQ(must(community_request("GET", serve("empty", 200, ""), std::nullopt, false)), Json());
  const auto gone = community_request("GET", serve("gone", 404, R"({"error":""})"), std::nullopt, false);
  EXPECT_EQ(error_of(gone), "backend: HTTP 404");
  const auto refused =
      community_request("GET", serve("refused", 403, R"({"error":"Ghost not found"})"), std::nullopt, false);
  EXPECT_EQ(error_of(refused), "Ghost not found");
  EXPECT_EQ(refused.error().code, 403);
  EXPECT_FALSE(is_offline_failure(refused.error()));
  EXPECT_EQ(error_of(community_request("GET", "/x", std::nullopt, true)), "not connected to the Quarlix chat");
}

TEST_F(BackendAnswerTest, OfflineAnswersComeFromTheCache) {
  const auto path = serve("cached", 200, R"({"tier":"HT3"})");
  EXPECT_EQ(must(community_get_cached("GET", path, std::nullopt, false)), json(R"({"tier":"HT3"})"));
  serve("cached", 503, "");
  EXPECT_EQ(must(community_get_cached("GET", path, std::nullopt, false)), json(R"({"tier":"HT3"})"));
  EXPECT_FALSE(flag_at(net_state(), "online", true));
  serve("cached", 404, R"({"error":"host unknown"})");
  EXPECT_EQ(error_of(community_get_cached("GET", path, std::nullopt, false)), "host unknown");
  set_online(true);
}

TEST_F(BackendAnswerTest, ALate401ClearsOnlyTheLoginItWasFor) {
  const auto path = serve("me", 401, R"({"error":"not logged in"})");
  must(save_community_login(BackendLogin{"old", "", "", 0, ""}));
  EXPECT_FALSE(community_request("GET", path, std::nullopt, true).has_value());
  EXPECT_FALSE(community_login().has_value());
  EXPECT_FALSE(path_exists(community_login_path()));

  must(save_community_login(BackendLogin{"new", "", "", 0, ""}));
  EXPECT_FALSE(community_http(kBase, "GET", path, std::nullopt, std::string("old"), true).has_value());
  EXPECT_EQ(community_login()->token, "new");
  // Without the login-required flag a 401 changes nothing.
  EXPECT_FALSE(community_request("GET", path, std::nullopt, false).has_value());
  EXPECT_EQ(community_login()->token, "new");
}

}  // namespace
}  // namespace mirn
