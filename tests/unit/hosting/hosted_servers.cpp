/*
 * Checks the naming rules of hosted servers, the rewrite of the port line in their properties
 * text, and what a server start needs: its Java arguments and the address of a Paper download.
 * Cases hand literal input to one function and compare its result. The id cases also feed each
 * result back into the server list, so their order matters. The last step reads a build document
 * from the test data folder and is skipped when that folder is not configured.
 */
#include "hosting/hosted_servers.h"

#include "base/path.h"
#include "core/files.h"
#include "hosting/server_start.h"
#include "support/support.h"

namespace mirn {
namespace {

HostedServer with_id(std::string id) {
  HostedServer server;
  server.id = std::move(id);
  return server;
}

TEST(HostedServers, NameIdAndPortOfANewServer) {
  EXPECT_EQ(hosted_server_name("  My Server!  "), "My Server!");
  EXPECT_EQ(hosted_server_name(std::string(40, 'a')), std::string(32, 'a'));
  // The limit counts characters, not bytes: ä takes two bytes in UTF-8, yet 31 more letters still
  // fit behind it.
  EXPECT_EQ(hosted_server_name("\u00e4" + std::string(40, 'b')), "\u00e4" + std::string(31, 'b'));

  std::vector<HostedServer> servers;
  // Each id joins the list before the next call, so the same name meets ids that are already taken
  // and moves on to -2 and then -3.
  for (const auto* expected : {"my_server_", "my_server_-2", "my_server_-3"}) {
    const auto id = new_hosted_server_id("My Server!", servers);
    EXPECT_EQ(id, expected);
    servers.push_back(with_id(id));
  }
  EXPECT_EQ(new_hosted_server_id("Gr\u00fcn", {}), "gr_n");

  EXPECT_EQ(first_free_server_port({}), 25565);
  // The search starts at 25565 and ignores the order of the list: 25565 and 25566 are taken, so
  // 25567 is the first gap.
  EXPECT_EQ(first_free_server_port({25566, 25565, 80}), 25567);
  EXPECT_FALSE(is_hosted_server_type("Paper"));
  EXPECT_FALSE(is_hosted_server_type("../paper"));
}

TEST(HostedServers, SetThePortLineOfAnOldFolderAndKeepTheRest) {
  // The first port line is replaced where it stands and a second one is dropped, with '=' or ':'
  // alike. A longer key or a commented line does not count, so there the new line goes on top.
  const struct {
    std::string_view before;
    std::string_view after;
  } cases[] = {
      {"motd=Old\r\nserver-port=25565\r\nlevel-name=saved\r\n", "motd=Old\nserver-port=30000\nlevel-name=saved\n"},
      {"server-port = 1\nserver-port:2\n", "server-port=30000\n"},
      {"server-portal=x\n#server-port=1\n", "server-port=30000\nserver-portal=x\n#server-port=1\n"},
      {"", "server-port=30000\n"},
  };
  for (const auto& [before, after] : cases) EXPECT_EQ(with_server_port(before, 30000), after) << before;
}

TEST(ServerStart, JavaArgumentsAndPaperDownloads) {
  const Path jar("C:\\servers\\a b\\paper-server.jar");
  EXPECT_THAT(server_java_arguments(4096, jar),
              testing::ElementsAre("-Xmx4096M", "-Xms1024M", "-jar", jar.text(), "nogui"));
  // Java refuses a start heap above the maximum, so with 512 MB both values are 512 instead of the
  // 1024 used above.
  EXPECT_THAT(server_java_arguments(512, jar),
              testing::ElementsAre("-Xmx512M", "-Xms512M", "-jar", jar.text(), "nogui"));

  EXPECT_FALSE(paper_download_of_build(json(R"({"downloads":{"server:default":{"url":""}}})")));
  // This list carries no finished address, so it is joined from the given base, the build number 7
  // and the file name.
  const auto older = paper_download_of_builds(
      json(R"({"builds":[{"build":1},{"build":7,"downloads":{"application":{"name":"p-7.jar","sha256":"ab"}}}]})"),
      "https://api.example/v2/projects/paper/versions/1.21.11");
  ASSERT_TRUE(older);
  EXPECT_EQ(older->url, "https://api.example/v2/projects/paper/versions/1.21.11/builds/7/downloads/p-7.jar");
  EXPECT_EQ(older->sha256, "ab");
  EXPECT_FALSE(paper_download_of_builds(json(R"({"builds":[]})"), "x"));

  const auto data = test_data_dir();
  if (!data) GTEST_SKIP() << "no QUARLIX_TEST_DATA";
  const auto real = paper_download_of_build(must(read_json_file(*data / "papermc" / "v3-build-1.21.8-60.json")));
  ASSERT_TRUE(real);
  EXPECT_THAT(real->url, testing::EndsWith("/paper-1.21.8-60.jar"));
  EXPECT_EQ(real->sha256, "8de7c52c3b02403503d16fac58003f1efef7dd7a0256786843927fa92ee57f1e");
}

}  // namespace
}  // namespace mirn
