#include "community/server_ping.h"

#include "support/stand_ins.h"
#include "support/support.h"

namespace mirn {
namespace {

TEST(ServerPing, DescriptionsBecomePlainText) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      // An object's own text is joined uncleaned with its parts, so its last '§' takes their first character.
      {R"({"text":"§aHello ","extra":[{"text":"§","extra":["lWorld"]},"!"]})", "Hello World!"},
      {R"("§")", ""},
      {R"("a§§b")", "ab"},
      {R"("§éx")", "x"},
      {R"({"text":5,"extra":"no list"})", ""},
      {R"(["a","b"])", ""},
      {"null", ""},
  };
  for (const auto& [description, text] : cases) EXPECT_EQ(flatten_motd(json(description)), text) << description;
}

TEST(ServerPing, FaviconsAreSmallPngDataAddresses) {
  const std::string prefix = "data:image/png;base64,";
  EXPECT_EQ(checked_favicon(prefix), prefix);
  EXPECT_EQ(checked_favicon(prefix + std::string(199999 - prefix.size(), 'A'))->size(), 199999);
  EXPECT_FALSE(checked_favicon(prefix + std::string(200000 - prefix.size(), 'A')));
  EXPECT_FALSE(checked_favicon("data:image/jpeg;base64,AAAA"));
  EXPECT_FALSE(checked_favicon(prefix.substr(0, 21)));
  EXPECT_FALSE(checked_favicon(std::nullopt));
}

TEST(ServerPing, VarInts) {
  const std::pair<std::vector<std::uint8_t>, std::optional<std::int32_t>> cases[] = {
      {{0x00}, 0},
      {{0xDD, 0xC7, 0x01}, 25565},
      {{0xFF, 0xFF, 0xFF, 0xFF, 0x07}, 2147483647},
      {{0xFF, 0xFF, 0xFF, 0xFF, 0x0F}, -1},
      {{0x80, 0x80, 0x80, 0x80, 0x08}, -2147483648},
      {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01}, std::nullopt},  // the fifth byte goes on
      {{0x80}, std::nullopt},                                // the stream ends first
  };
  for (const auto& [bytes, value] : cases) {
    std::size_t next = 0;
    const auto read = decode_varint([&]() -> std::optional<std::uint8_t> {
      if (next == bytes.size()) return std::nullopt;
      return bytes[next++];
    });
    EXPECT_EQ(read, value);
  }
}

class ServerPingTest : public testing::Test {
 protected:
  void SetUp() override {
    services_ = StandIns::shared();
    if (services_ == nullptr) GTEST_SKIP() << "Node is needed for the stand-in services";
  }

  /// A stand-in game server; its port.
  std::uint16_t add_server(std::string_view name) {
    const auto added =
        services_->command({{"do", "call"}, {"service", "gameServers"}, {"method", "add"}, {"args", {name}}});
    return static_cast<std::uint16_t>(integer_at(member(added, "result"), "port"));
  }
  Json handshakes(std::string_view name) {
    return member(
        services_->command({{"do", "call"}, {"service", "gameServers"}, {"method", "handshakes"}, {"args", {name}}}),
        "result");
  }

  StandIns* services_ = nullptr;
};

TEST_F(ServerPingTest, ServiceRecordsNameTheServerButNotTheHandshake) {
  const auto port = add_server("srv");
  std::vector<std::string> asked;
  const auto status = ping_server("play.example.org", [&](const std::string& name) {
    asked.push_back(name);
    return std::optional<platform::ServiceTarget>({"127.0.0.1", port});
  });
  EXPECT_TRUE(status.online);
  EXPECT_EQ(status.motd, "Srv network");
  EXPECT_THAT(asked, testing::ElementsAre("_minecraft._tcp.play.example.org"));
  const auto seen = handshakes("srv");
  const auto& handshake = element(seen, 0);
  EXPECT_EQ(text_at(handshake, "address"), "play.example.org");
  EXPECT_EQ(integer_at(handshake, "port"), port);

  // A port of its own skips the lookup; one that is no port is looked up with the whole text.
  asked.clear();
  const auto no_answer = [&](const std::string& name) -> std::optional<platform::ServiceTarget> {
    asked.push_back(name);
    return std::nullopt;
  };
  EXPECT_TRUE(ping_server(fmt::format("127.0.0.1:+{}", port), no_answer).online);
  EXPECT_FALSE(ping_server("127.0.0.1:abc", no_answer).online);
  EXPECT_THAT(asked, testing::ElementsAre("_minecraft._tcp.127.0.0.1:abc"));
  EXPECT_EQ(text_at(element(handshakes("srv"), 1), "address"), "127.0.0.1");
  EXPECT_EQ(ping_server("", no_answer), ServerStatus{});
}

}  // namespace
}  // namespace mirn
