/*
 * Checks how a game's log line becomes an entry in the list of recently joined servers.
 * joined_server takes the host from the line, with_recent_server puts its entry at the head of a
 * short list, and recent_server_name picks the name to show for it.
 */
#include "launch/recent_servers.h"

#include "support/support.h"

namespace mirn {
namespace {

TEST(JoinedServer, ReadsTheAddressOfAConnectingLine) {
  // Hosts are lowercased and lose their trailing dots, so "..." leaves nothing and gives no host.
  // Port 25565 is dropped, while another is kept as text: "0255650" is cut to "02556". The phrase
  // may stand anywhere in the line but must match in letter case, and a host may have 255
  // characters, not 256.
  const struct {
    std::string line;
    std::optional<std::string> host;
  } cases[] = {
      {"[Render thread/INFO]: Connecting to Play.Example.NET., 25565", "play.example.net"},
      {"[Render thread/INFO]: Connecting to play.example.net, 25566", "play.example.net:25566"},
      {"Connecting to play.example.net,25566", "play.example.net:25566"},
      // Five digits at most, taken as written.
      {"Connecting to mc.example.net, 0255650", "mc.example.net:02556"},
      {"Connecting to mc.example.net, 02556", "mc.example.net:02556"},
      {"xConnecting to a, 25565 and more", "a"},
      {"Connecting to ..., 25565", std::nullopt},
      {"Connecting to " + std::string(256, 'a') + ", 25565", std::nullopt},
      {"Connecting to " + std::string(255, 'a') + ", 25565", std::string(255, 'a')},
      {"Connecting to play.example.net", std::nullopt},
      {"connecting to play.example.net, 25565", std::nullopt},
  };
  for (const auto& [line, host] : cases) EXPECT_EQ(joined_server(line), host) << line;
}

Json entry(std::string_view host, std::int64_t played = 1) {
  return Json{{"host", host}, {"name", host}, {"profile", "p"}, {"lastPlayed", played}};
}

std::vector<std::string> hosts_of(const std::vector<Json>& list) {
  std::vector<std::string> hosts;
  // An item without a text host is shown as its JSON, so that the order of odd items can be
  // checked too.
  for (const auto& item : list) hosts.push_back(member(item, "host").is_string() ? text_at(item, "host") : item.dump());
  return hosts;
}

TEST(RecentServers, PutTheJoinFirstAndKeepOneEntryPerHost) {
  // The old "Play.Example.NET" goes because hosts are compared without letter case. The one with
  // port 25566 counts as another server and stays.
  const std::vector<Json> old = {entry("a.net"), entry("Play.Example.NET"), entry("play.example.net:25566")};
  EXPECT_EQ(hosts_of(with_recent_server(entry("play.example.net", 2), old)),
            (std::vector<std::string>{"play.example.net", "a.net", "play.example.net:25566"}));

  // Seven joins into a list of six push out the oldest, 1.net.
  std::vector<Json> list;
  for (const auto* host : {"1.net", "2.net", "3.net", "4.net", "5.net", "6.net", "7.net"})
    list = with_recent_server(entry(host), list);
  EXPECT_EQ(hosts_of(list), (std::vector<std::string>{"7.net", "6.net", "5.net", "4.net", "3.net", "2.net"}));

  // What is not an entry stays where it was and takes its place among the six.
  const std::vector<Json> odd = {Json(5), Json{{"name", "no host"}}, entry("b.net")};
  EXPECT_EQ(hosts_of(with_recent_server(entry("c.net"), odd)),
            (std::vector<std::string>{"c.net", "5", R"({"name":"no host"})", "b.net"}));
}

TEST(RecentServers, AreNamedByTheSettingsPartnersElseTheHost) {
  Config settings;
  settings.partners = {Partner{.id = "x", .name = "Example", .host = "Play.Example.net"},
                       Partner{.id = "y", .name = "Ported", .host = "ported.net:25570"}};
  EXPECT_EQ(recent_server_name("play.example.net", settings), "Example");
  // A host with a port that no partner lists falls back to the partner of the same host without a
  // port.
  EXPECT_EQ(recent_server_name("play.example.net:25566", settings), "Example");
  EXPECT_EQ(recent_server_name("ported.net:25570", settings), "Ported");
  EXPECT_EQ(recent_server_name("other.net:25566", settings), "other.net:25566");
}

}  // namespace
}  // namespace mirn
