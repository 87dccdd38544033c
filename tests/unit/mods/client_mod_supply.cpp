#include "mods/client_mod_supply.h"

#include "config/settings_store.h"
#include "core/files.h"
#include "game/registry.h"
#include "net/download.h"
#include "support/stand_ins.h"
#include "support/support.h"
#include "support/ui_recorder.h"
#include "support/zip_fixture.h"

namespace mirn {
namespace {

// The smallest jar that counts as the client: just the metadata with its id and version.
std::string client_jar(std::string_view version) {
  return zip_of({{"fabric.mod.json", fmt::format(R"({{"id":"quarlixclient","version":"{}"}})", version)}});
}

class ClientModSupplyTest : public TempFolderTest {
 protected:
  void SetUp() override {
    services_ = StandIns::shared();
    if (services_ == nullptr) GTEST_SKIP() << "Node is needed for the stand-in services";
    configure("", "");
    must(create_directories(mods));
  }
  // GoogleTest runs this after a skipped SetUp too, so it must not touch services_, which is null
  // then.
  void TearDown() override {
    configure("", "");
    // Has to follow configure, which sets the backend address again. The settings are not part of
    // the fixture and outlast it.
    lock_settings()->backend_url = "";
  }

  static void configure(std::string_view update_url, std::string_view jar_path) {
    // The lock is held until all three fields are written and released on return, so callers may
    // lock again afterwards.
    auto settings = lock_settings();
    settings->backend_url = "https://backend.quarlix.test";
    settings->mod_update_url = update_url;
    settings->mod_jar_path = jar_path;
  }

  // Sets the release for Minecraft 1.21.11 only, which is also the version provide() asks for by
  // default.
  void set_release(std::string_view version) {
    services_->command({{"do", "call"},
                        {"service", "community"},
                        {"method", "setRelease"},
                        {"args", Json::array({"1.21.11", version})}});
  }

  Result<void> provide(std::string_view mc_version = "1.21.11") {
    // Each message is stored as a string of its own, so it does not matter how long the text
    // behind the view lives.
    return provide_client_mod(mods, managed, mc_version,
                              [this](std::string_view text) { messages.emplace_back(text); });
  }

  // Names every entry, not just the active jars, so a leftover or disabled file shows up in the
  // comparison as well.
  std::vector<std::string> jars() const {
    std::vector<std::string> names;
    for (const auto& entry : entries_of(mods)) names.push_back(entry.name);
    return names;
  }

  // Null when the services cannot run; SetUp then skips before a test body uses it.
  StandIns* services_ = nullptr;
  const Path mods = folder / "mods";
  // Maps a mod's id to the name of the jar file that was put in place for it.
  ManagedMods managed;
  std::vector<std::string> messages;
};

TEST_F(ClientModSupplyTest, TheReleaseReplacesOlderAndExtraCopies) {
  set_release("1.9");
  must(provide());
  // The version's dots become underscores in the file name: 1.9 gives 1_9.
  EXPECT_EQ(jars(), std::vector<std::string>{"quarlix-client-1_9.jar"});
  EXPECT_EQ(managed.at("quarlix-client"), "quarlix-client-1_9.jar");
  EXPECT_EQ(running_client_mod().client_version, "1.9");

  // Nothing in this file name points to the client, so the copy has to be recognised by its
  // metadata. The disabled copy below holds the same metadata and must stay.
  must(write_file(mods / "extra.jar", client_jar("0.1")));
  must(write_file(mods / "kept.jar.disabled", client_jar("0.1")));
  set_release("2.0");
  messages.clear();
  must(provide());
  EXPECT_EQ(jars(), (std::vector<std::string>{"kept.jar.disabled", "quarlix-client-2_0.jar"}));
  // The 1.9 jar is replaced without a message of its own; only the extra copy is reported.
  EXPECT_THAT(messages, testing::ElementsAre("Downloading Mirn Client 2.0",
                                             "Removed an extra copy of the Mirn Client: extra.jar"));

  // In place and matching: nothing is fetched again.
  messages.clear();
  must(provide());
  EXPECT_TRUE(messages.empty());
}

TEST_F(ClientModSupplyTest, CustomAddressesNeedHttpsAndADigest) {
  set_release("1.4.2");
  const auto jar = client_jar("1.4.2");
  services_->serve("updates.test", "/client.jar", jar);
  const auto document = [&](std::string_view sha1) {
    return fmt::format(R"({{"version":"1.4.2","url":"https://updates.test/client.jar","sha1":"{}"}})", sha1);
  };
  const auto sha1 = digest_of(platform::DigestKind::kSha1, jar);
  // Dropping one of the 40 hex digits leaves a checksum that cannot be a SHA-1, so the document is
  // ignored and the backend supplies the jar.
  services_->serve("updates.test", "/short.json", document(sha1.substr(1)));
  services_->serve("updates.test", "/good.json", document(sha1));

  configure("https://updates.test/short.json", "");
  must(provide());
  EXPECT_THAT(messages, testing::ElementsAre("Custom update URL ignored: it needs https links and a SHA-1 checksum",
                                             "Custom update URL not used, trying the Mirn backend",
                                             "Downloading Mirn Client 1.4.2"));

  messages.clear();
  configure("https://updates.test/good.json", "");
  must(provide("1.21.4"));
  EXPECT_EQ(messages.front(), "Ignoring the 1.21.11-only custom update URL for this Minecraft version");

  messages.clear();
  // Earlier steps may have asked the backend already, so only growth of this count would matter.
  const auto backend_asks = services_->requests("/client/latest").size();
  must(provide());
  EXPECT_EQ(services_->requests("/client/latest").size(), backend_asks) << "the backend is not asked";
  EXPECT_EQ(managed.at("quarlix-client"), "quarlix-client-1_4_2.jar");
}

TEST_F(ClientModSupplyTest, ALocalBuildUnlessTheReleaseIsNewer) {
  set_release("1.4.2");
  const auto local = folder / "dev" / "client.jar";
  must(write_file(local, client_jar("1.5.0")));
  configure("", local.text());
  must(provide());
  // A local build gets a fixed name without a version, unlike a release.
  EXPECT_EQ(managed.at("quarlix-client"), "quarlix-client.jar");
  EXPECT_THAT(messages, testing::ElementsAre(fmt::format("Copied the Mirn Client from {}", local.text())));
  messages.clear();
  must(provide());
  EXPECT_TRUE(messages.empty()) << "an unchanged build is not copied again";

  // Same path, older content: 1.2.0 is below release 1.4.2, so the release wins and the copied
  // build leaves the folder.
  must(write_file(local, client_jar("1.2.0")));
  messages.clear();
  must(provide());
  EXPECT_EQ(messages.front(), "Your local build (1.2.0) is older than release 1.4.2 - using the release");
  EXPECT_EQ(jars(), std::vector<std::string>{"quarlix-client-1_4_2.jar"});
}

TEST_F(ClientModSupplyTest, AsksForTheGameVersionAsAQueryValue) {
  // The outcome does not matter here, only the request that was sent.
  std::ignore = provide("1.14 Pre-Release 1");
  EXPECT_EQ(services_->requests("/client/latest?mc=1.14+Pre-Release+1").size(), 1U);
}

TEST_F(ClientModSupplyTest, AnUnreachableBackendKeepsTheRecordedJar) {
  // Not a dropped connection: the offline cache would answer for the backend then.
  services_->fault("/client/latest",
                   {{"status", 404}, {"body", R"({"error":"no release for this version"})"}, {"times", 2}});
  // The fault answers two requests, one for each provide() in this test. With no jar to fall back
  // on, the first call fails.
  EXPECT_EQ(error_of(provide()), "no Quarlix client found (Settings > Quarlix client)");
  // The file and its entry in managed are both set up before the second call, which then succeeds
  // and only passes on the backend's error.
  must(write_file(mods / "quarlix-client-1_0.jar", client_jar("1.0")));
  managed["quarlix-client"] = "quarlix-client-1_0.jar";
  messages.clear();
  must(provide());
  ASSERT_EQ(messages.size(), 1U);
  EXPECT_EQ(messages[0], "Mirn backend: no release for this version");
}

TEST_F(ClientModSupplyTest, TheWatcherAnnouncesANewerReleaseOnceWhileAGameRuns) {
  UiRecorder recorder;
  set_release("1.5.0");
  set_running_client_mod("1.21.11", "1.4.2");
  // Drops whatever the set-up has recorded, so that the next take() shows only what the check did.
  recorder.take();
  check_client_release();
  EXPECT_TRUE(recorder.take().empty()) << "no game runs";

  register_launch("watched");
  set_game_state("watched", "running", "");
  recorder.take();
  check_client_release();
  // The second check finds the same release and must stay silent; both counts below therefore
  // expect 1.
  check_client_release();
  const auto scripts = recorder.take_scripts();
  const auto count = [&](std::string_view part) {
    return std::ranges::count_if(scripts, [&](const auto& script) { return contains(script, part); });
  };
  EXPECT_EQ(count(R"("clientUpdate")"), 1);
  EXPECT_EQ(count("Mirn Client 1.5.0 is out - restart Minecraft to get it"), 1);
  // The registry is not part of the fixture, so a game left running could be seen by later tests.
  set_game_state("watched", "idle", "");
}

}  // namespace
}  // namespace mirn
