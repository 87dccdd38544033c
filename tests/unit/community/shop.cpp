#include "community/shop.h"

#include <thread>

#include "api/dispatcher.h"
#include "community/backend.h"
#include "core/files.h"
#include "net/net_state.h"
#include "platform/clock.h"
#include "support/stand_ins.h"
#include "support/support.h"

namespace mirn {
namespace {

TEST(ShopText, Rfc3339Times) {
  const struct {
    const char* text;
    std::optional<std::int64_t> ms;
  } cases[] = {
      {"2030-01-01T00:00:00Z", 1'893'456'000'000},
      {"2030-01-01T01:00:00+01:00", 1'893'456'000'000},
      {"2029-12-31T19:30:00-04:30", 1'893'456'000'000},
      {"2030-01-01T00:00:00.5Z", 1'893'456'000'500},
      {"2030-01-01T00:00:00.123456z", 1'893'456'000'123},
      {"2030-01-01T00:00", 1'893'456'000'000},
      {"2030-01-01T02:00:00+02", 1'893'456'000'000},
      {"1969-12-31T23:59:59Z", -1000},
      {"2030-01-01 00:00:00Z", std::nullopt},
      {"2030-01-01T0a:00:00Z", std::nullopt},
      {"2030-01T00:00:00Z", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_rfc3339_ms(c.text), c.ms) << c.text;
}

TEST(ShopText, PemBodies) {
  const std::string plain = "-----BEGIN KEY-----\nTWly\nbiE=\n-----END KEY-----\n";
  EXPECT_EQ(pem_body(plain), "Mirn!");
  EXPECT_EQ(pem_body("-----BEGIN KEY-----\r\n   TWly\r\n\tbiE=  \r\n-----END KEY-----\r\n"), "Mirn!");
  EXPECT_FALSE(pem_body("-----BEGIN KEY-----\nTWlyb\n-----END KEY-----"));
  EXPECT_FALSE(pem_body("-----BEGIN KEY-----\n-----END KEY-----"));
}

TEST(ShopText, OwnedCapes) {
  const auto items = json(R"([
    {"id":"quarlix:frost","kind":"cape","owned":false},
    {"id":"cosmetic:crown","kind":"cosmetic","owned":true},
    {"id":7,"kind":"cape","owned":true},
    {"id":"quarlix:nebula","kind":"cape","owned":"true"},
    {"id":"quarlix:ocean","kind":"Cape","owned":true},
    {"kind":"cape","owned":true},
    "quarlix:ember",
    {"id":{"x":1},"kind":"cape","owned":true}
  ])");
  EXPECT_EQ(filter_owned_cape_ids(items), json(R"([7,{"x":1}])"));
  EXPECT_EQ(filter_owned_cape_ids(json("{}")), Json::array());
}

class ShopTest : public TempFolderTest {
 protected:
  void SetUp() override {
    services_ = StandIns::shared();
    if (services_ == nullptr) GTEST_SKIP() << "Node is needed for the stand-in services";
    forget_cached_accounts();
    must(save_community_login(std::nullopt));
  }
  void TearDown() override {
    std::ignore = save_community_login(std::nullopt);
    forget_cached_accounts();
    set_online(true);
  }

  Json call(std::string_view service, std::string_view method, Json args) {
    return services_->command({{"do", "call"}, {"service", service}, {"method", method}, {"args", std::move(args)}})
        .at("result");
  }

  void set(std::string_view service, std::string_view key, Json value) {
    services_->command({{"do", "set"}, {"service", service}, {"key", key}, {"value", std::move(value)}});
  }

  /// A signed-in Minecraft account. The cache of certificate logins compares uuids byte for byte, so each test
  /// writes the uuid its own way (blanks around it are trimmed before it is sent) to start without a cached token.
  Account minecraft_account(std::string_view email, std::string_view uuid_form) {
    const auto given = call("microsoft", "minecraftToken", {email});
    const auto uuid = text_at(given, "uuid");
    return Account{fmt::format("{}{}", uuid_form, uuid),
                   text_at(given, "name"),
                   "",
                   text_at(given, "token"),
                   unix_time_ms() / 1000 + 86'400,
                   ""};
  }

  std::size_t certificate_logins() {
    const auto shop = services_->command({{"do", "get"}, {"service", "community"}, {"key", "shop"}}).at("value");
    return list_at(shop, "certificateLogins").size();
  }

  std::size_t requests_to(std::string_view pattern) { return services_->requests(pattern).size(); }

  std::string serve(std::string_view name, int status, std::string_view body) {
    const auto path =
        fmt::format("/shop-test/{}/{}", testing::UnitTest::GetInstance()->current_test_info()->name(), name);
    services_->command({{"do", "serve"},
                        {"host", "backend.quarlix.test"},
                        {"path", path},
                        {"status", status},
                        {"body", encode_base64(body)}});
    return path;
  }

  void use_stored_login(std::string_view email) {
    const auto given = call("microsoft", "minecraftToken", {email});
    const auto token = call("community", "issueToken", {text_at(given, "uuid"), text_at(given, "name")});
    must(save_community_login(BackendLogin{as_text(token), text_at(given, "uuid"), text_at(given, "name"), 0, ""}));
  }

  StandIns* services_ = nullptr;
};

TEST_F(ShopTest, ParallelRequestsShareOneVerifiedLogin) {
  must(set_active_account(minecraft_account("ada@example.test", " ")));
  const auto logins = certificate_logins();
  const auto challenges = requests_to("/auth/challenge");
  const auto certificates = requests_to("/player/certificates");
  const auto verified = requests_to("/auth/verify-key");

  std::vector<Result<Json>> answers(4);
  {
    std::vector<std::jthread> workers;
    for (auto& answer : answers)
      workers.emplace_back([&answer] { answer = service_request_with_login("GET", "/shop", {}); });
  }
  for (const auto& answer : answers) EXPECT_TRUE(member(must(Result<Json>(answer)), "coins").is_number());
  EXPECT_EQ(certificate_logins(), logins + 1);
  EXPECT_EQ(requests_to("/auth/challenge"), challenges + 1);
  EXPECT_EQ(requests_to("/player/certificates"), certificates + 1);
  EXPECT_EQ(requests_to("/auth/verify-key"), verified + 1);

  // The cache takes the uuid exactly as given: another spelling of the same player logs in again.
  auto account = minecraft_account("ada@example.test", "  ");
  must(certificate_login(account));
  EXPECT_EQ(certificate_logins(), logins + 2);
  must(certificate_login(account));
  EXPECT_EQ(certificate_logins(), logins + 2);
}

TEST_F(ShopTest, KeyFormsAndRefusalsOfTheCertificateLogin) {
  set("microsoft", "privateKeyForm", "pkcs1");
  const auto logins = certificate_logins();
  EXPECT_FALSE(must(certificate_login(minecraft_account("bo@example.test", " "))).empty());
  EXPECT_EQ(certificate_logins(), logins + 1);
  set("microsoft", "privateKeyForm", "pkcs8");

  const struct {
    std::string_view pattern;
    Json fault;
    std::string error;
  } cases[] = {
      {"/auth/challenge", {{"status", 403}, {"body", {{"error", "Shop logins are paused"}}}}, "Shop logins are paused"},
      {"/auth/challenge", {{"status", 200}, {"body", Json::object()}}, "Quarlix login failed at challenge (HTTP 200)"},
      {"/player/certificates", {{"status", 500}}, "Quarlix login failed at Mojang certificates (HTTP 500)"},
      {"/player/certificates", {{"status", 403}}, "Your Microsoft login expired - sign in again in Settings"},
      {"/player/certificates", {{"status", 429}}, "Mojang is rate-limiting logins right now. Try again in a minute."},
      {"/player/certificates",
       {{"status", 200}, {"body", "<html>"}},
       "Quarlix login: unexpected Mojang certificate response"},
      {"/player/certificates",
       {{"status", 200}, {"body", {{"keyPair", {{"privateKey", "x"}, {"publicKey", "y"}}}, {"expiresAt", "z"}}}},
       "Quarlix login: incomplete Mojang certificate response"},
      {"/player/certificates",
       {{"status", 200},
        {"body",
         {{"keyPair", {{"privateKey", "%%"}, {"publicKey", "TWly"}}},
          {"publicKeySignatureV2", "s"},
          {"expiresAt", "z"}}}},
       "Quarlix login: invalid Mojang key format"},
      {"/player/certificates",
       {{"status", 200},
        {"body",
         {{"keyPair", {{"privateKey", "TWlyYmlu"}, {"publicKey", "TWly"}}},
          {"publicKeySignatureV2", "s"},
          {"expiresAt", "z"}}}},
       "Quarlix login: could not read the Mojang private key"},
      {"/auth/verify-key",
       {{"status", 200}, {"body", {{"token", "abc"}, {"uuid", "7d1e0b95c4a84f6e9b23d8a0f1c5e742"}}}},
       "Quarlix login failed at verify-key (HTTP 200)"},
      {"/auth/verify-key",
       {{"status", 200}, {"body", {{"token", "abc"}}}},
       "Quarlix login failed at verify-key (HTTP 200)"},
      {"/auth/verify-key", {{"status", 401}, {"body", {{"error", "Signature invalid"}}}}, "Signature invalid"},
  };
  int spaces = 2;
  for (const auto& c : cases) {
    auto fault = c.fault;
    fault["times"] = 1;
    services_->fault(c.pattern, fault);
    const auto account = minecraft_account("ada@example.test", std::string(spaces++, ' '));
    EXPECT_EQ(error_of(certificate_login(account)), c.error) << c.pattern << " " << c.fault;
  }
  EXPECT_EQ(certificate_logins(), logins + 1);

  services_->command({{"do", "offline"}, {"value", true}});
  const auto offline = certificate_login(minecraft_account("ada@example.test", std::string(spaces, ' ')));
  services_->command({{"do", "offline"}, {"value", false}});
  EXPECT_THAT(error_of(offline), testing::StartsWith("Quarlix login (challenge): "));
  EXPECT_TRUE(is_offline_failure(offline.error()));
}

TEST_F(ShopTest, AnswersAndRefusals) {
  use_stored_login("bo@example.test");
  const auto challenges = requests_to("/auth/challenge");

  EXPECT_EQ(must(service_request_with_login("GET", serve("empty", 204, ""), {})), Json());
  const auto refused = service_request_with_login("GET", serve("refused", 404, R"({"error":"  No such item "})"), {});
  EXPECT_EQ(error_of(refused), "shop request failed (HTTP 404): No such item");
  EXPECT_FALSE(is_offline_failure(refused.error()));
  const auto page = std::string(4000, 'x');
  EXPECT_EQ(error_of(service_request_with_login("GET", serve("page", 500, page), {})),
            fmt::format("shop request failed (HTTP 500): {}...", std::string(180, 'x')));
  EXPECT_THAT(error_of(service_request_with_login("GET", serve("broken", 200, "{oops"), {})),
              testing::HasSubstr("line 1"));

  // A gateway that answers without a body is the road failing, whatever the text: the stored answer stands in.
  const auto cached = serve("cached", 200, R"({"coins":5})");
  EXPECT_EQ(must(service_request("GET", cached, {})), json(R"({"coins":5})"));
  serve("cached", 502, "");
  const auto gateway = service_request_with_login("GET", cached, {});
  EXPECT_EQ(error_of(gateway), "shop request failed (HTTP 502): no response body");
  EXPECT_EQ(must(service_request("GET", cached, {})), json(R"({"coins":5})"));
  EXPECT_FALSE(flag_at(net_state(), "online", true));
  // A refusal whose text speaks of the network is still a refusal.
  serve("cached", 400, R"({"error":"network timeout in the shop database"})");
  EXPECT_EQ(error_of(service_request("GET", cached, {})),
            "shop request failed (HTTP 400): network timeout in the shop database");
  EXPECT_EQ(requests_to("/auth/challenge"), challenges);
}

TEST_F(ShopTest, A401ForgetsTheTokenItWasFor) {
  use_stored_login("bo@example.test");
  const auto path = serve("me", 401, R"({"error":"not logged in"})");
  EXPECT_EQ(error_of(service_request("GET", path, {})), "Your Mirn login expired - connect again");
  EXPECT_FALSE(community_login().has_value());
  EXPECT_FALSE(path_exists(community_login_path()));
  EXPECT_EQ(error_of(service_request("GET", "/shop", {})), "Connect your Mirn account to use the shop");

  // A refused certificate token is dropped too, so the next request logs in anew.
  const auto account = minecraft_account("ada@example.test", "   \t");
  must(set_active_account(account));
  const auto token = must(certificate_login(account));
  const auto logins = certificate_logins();
  call("community", "revoke", {token});
  EXPECT_EQ(error_of(service_request("GET", "/shop", {})), "Your Mirn login expired - connect again");
  EXPECT_TRUE(member(must(service_request("GET", "/shop", {})), "coins").is_number());
  EXPECT_EQ(certificate_logins(), logins + 1);
}

class ShopRequestTest : public ShopTest {
 protected:
  Reply ask(std::string_view method, Json args = Json()) {
    return dispatch_request(method, Arguments(std::move(args)));
  }
};

TEST_F(ShopRequestTest, WardrobeIsAnObjectSentUnchanged) {
  use_stored_login("bo@example.test");
  const auto saves = requests_to("/wardrobe");
  EXPECT_EQ(error_of(ask("wardrobeSet", {"[1]"})), "invalid wardrobe");
  EXPECT_EQ(error_of(ask("wardrobeSet", {"{loadout"})), "invalid wardrobe");
  EXPECT_EQ(error_of(ask("wardrobeSet", {true})), "invalid wardrobe");
  EXPECT_EQ(requests_to("/wardrobe"), saves);

  const auto wardrobe = json(R"({"loadout":[{"id":"sunglasses","color":16711680}],"cape":"none"})");
  const auto saved = must(ask("wardrobeSet", {to_json_text(wardrobe)}));
  EXPECT_EQ(member(saved, "loadout"), wardrobe["loadout"]);
  EXPECT_EQ(must(ask("wardrobeGet")), saved);
  EXPECT_EQ(services_->requests("/wardrobe").back().at("method"), "GET");
}

TEST_F(ShopRequestTest, ClaimsGiftsAndCapes) {
  use_stored_login("ada@example.test");
  const auto before = integer_at(must(ask("shopState")), "coins");
  const auto claimed = must(ask("shopClaim", {"quarlix:aurora"}));
  EXPECT_EQ(text_at(member(claimed, "item"), "name"), "Aurora Cape");
  EXPECT_EQ(integer_at(member(claimed, "shop"), "coins"), before - 500);
  EXPECT_EQ(error_of(ask("shopClaim", {"quarlix:aurora"})), "shop request failed (HTTP 403): You already own this");
  EXPECT_EQ(error_of(ask("shopClaim", {"cosmetic:crown"})), "shop request failed (HTTP 402): Not enough credits");
  // The cape's id is the second argument; the first names a profile.
  must(ask("claimCape", {"alpha", "quarlix:seraph"}));
  EXPECT_EQ(must(ask("capeClaims", {"alpha"})), json(R"(["quarlix:aurora","quarlix:seraph"])"));

  const auto own = requests_to("/me/profile");
  EXPECT_EQ(text_at(must(ask("profile", {""})), "name"), "AdaBuilds");
  EXPECT_EQ(requests_to("/me/profile"), own + 1);
  const auto gift = ask("shopGift", {"cosmetic:halo", "Nobody Here&x"});
  EXPECT_EQ(error_of(gift), "shop request failed (HTTP 404): Nobody Here&x has never played on Quarlix");
  const auto other = ask("profile", {"Some One&Co"});
  EXPECT_THAT(as_text(services_->requests("/profile?").back().at("url")),
              testing::EndsWith("/profile?name=Some+One%26Co"));
  EXPECT_EQ(error_of(other), "shop request failed (HTTP 404): This profile is private");
}

TEST_F(ShopRequestTest, FlagsWithoutArgumentsAreFalse) {
  use_stored_login("ada@example.test");
  EXPECT_EQ(must(ask("profileVisibility", {true})), json(R"({"public":true})"));
  EXPECT_EQ(must(ask("profileVisibility")), json(R"({"public":false})"));
  EXPECT_EQ(must(ask("profileVisibility", {"yes"})), json(R"({"public":false})"));
}

TEST_F(ShopRequestTest, EveryMethodNeedsAShopLogin) {
  for (const auto* method : {"shopState", "shopAchievements", "shopDaily", "wardrobeGet", "capeClaims", "profile"}) {
    EXPECT_EQ(error_of(ask(method)), "Connect your Mirn account to use the shop") << method;
  }
}

}  // namespace
}  // namespace mirn
