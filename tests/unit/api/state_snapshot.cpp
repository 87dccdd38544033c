#include "api/state_snapshot.h"

#include "accounts/account_store.h"
#include "api/dispatcher.h"
#include "config/builtin.h"
#include "config/settings_changes.h"
#include "config/settings_store.h"
#include "core/main_window_state.h"
#include "core/paths.h"
#include "platform/clock.h"
#include "support/support.h"

namespace mirn {
namespace {

class StateSnapshot : public TempFolderTest {
 protected:
  StateSnapshot() {
    auto config = default_config();
    config.profiles = {default_profile()};
    config.selected_profile = "quarlix";
    config.backend_url = "https://backend.example.test/";
    config.extra = json(R"({"uiZoom": 1.1})");
    config.update_channel = "beta";
    must(replace_config(std::move(config)));
  }

  void write_official_accounts(std::string_view name, std::string_view text) {
    must(write_file(base_dir() / ".minecraft" / must(FileName::check(name)), text));
  }
};

TEST_F(StateSnapshot, HasItsKeysInOrderAndHoldsNoToken) {
  const auto state = must(dispatch_request("state", Arguments(Json())));
  std::vector<std::string> keys;
  for (const auto& [key, value] : state.items()) keys.push_back(key);
  EXPECT_THAT(keys, testing::ElementsAre("config", "optionalMods", "requiredMods", "account", "accounts", "launching",
                                         "gameRunning", "version", "mcVersion", "quarlixVersions", "loaders", "host",
                                         "dataDir", "officialName", "maximized", "customFrame", "pageRecovered",
                                         "backendUrl", "communityServices", "chat", "update", "game", "partnerHost",
                                         "avatarUrl", "partnerApplyUrl"));

  EXPECT_FALSE(state["config"].contains("extra")) << "the extra keys stand at the top level";
  EXPECT_EQ(state["config"]["uiZoom"], 1.1);
  EXPECT_EQ(state["optionalMods"].size(), kRecommendedMods.size());
  EXPECT_EQ(state["optionalMods"][12].dump(),
            R"({"slug":"modmenu","name":"Mod Menu","description":"A list of your installed mods","default":false})");
  EXPECT_EQ(state["quarlixVersions"].dump(), R"(["1.21.11","26.1.2","26.2","26.3"])");
  EXPECT_EQ(state["loaders"][4].dump(), R"({"id":"neoforge","name":"NeoForge"})");
  EXPECT_EQ(state["accounts"].dump(), R"({"active":"","accounts":[]})");
  EXPECT_EQ(state["dataDir"], data_dir().text());
  EXPECT_EQ(state["backendUrl"], "https://backend.example.test");
  EXPECT_EQ(state["chat"].dump(), R"({"loggedIn":false,"backendUrl":"https://backend.example.test"})");
  EXPECT_EQ(state["update"]["channel"], "beta");
  EXPECT_EQ(state["game"]["state"], "idle");
  for (const auto* word : {"token", "Token", "password", "secret"}) {
    EXPECT_THAT(state.dump(), testing::Not(testing::HasSubstr(word)));
  }
}

TEST_F(StateSnapshot, OfficialNameIsReadFreshFromEitherAccountsFile) {
  EXPECT_EQ(build_state_snapshot()["officialName"], "") << "no .minecraft folder";

  const struct {
    std::string_view file;
    std::string_view text;
    std::string_view name;
  } cases[] = {
      {"launcher_accounts.json", "not json", ""},
      {"launcher_accounts.json", R"({"accounts": []})", ""},
      {"launcher_accounts.json",
       R"({"activeAccountLocalId": "b", "accounts": {"a": {"minecraftProfile": {"name": "First"}},
                                                     "b": {"minecraftProfile": {"name": "Active"}}}})",
       "Active"},
      {"launcher_accounts.json",
       R"({"activeAccountLocalId": "b", "accounts": {"a": {"minecraftProfile": {"name": ""}},
                                                     "b": {"minecraftProfile": {}},
                                                     "c": {"minecraftProfile": {"name": "Third"}}}})",
       "Third"},
      {"launcher_accounts_microsoft_store.json", R"({"accounts": {"x": {"minecraftProfile": {"name": "Store"}}}})",
       "Store"},
  };
  for (const auto& [file, text, name] : cases) {
    write_official_accounts(file, text);
    EXPECT_EQ(build_state_snapshot()["officialName"], name) << text;
  }
}

TEST_F(StateSnapshot, KeepsThePublicAccountsFileInStepWithoutATokenAndWritesOnlyChanges) {
  forget_cached_accounts();
  const auto file = public_accounts_file_path();
  const auto written = [&] { return must(platform::file_info(file)).modified_ns; };
  std::ignore = build_state_snapshot();
  EXPECT_EQ(must(read_file(file)), R"({"active":"","accounts":[]})");

  must(set_active_account(Account{"aa11", "Ada", "xa", "mc-token-a", 1'900'000'000, "refresh-token-a"}));
  must(set_active_account(Account{"bb22", "Bo", "xb", "mc-token-b", 1'900'000'000, "refresh-token-b"}));
  std::ignore = build_state_snapshot();
  const auto text = R"({"active":"bb22","accounts":[{"uuid":"aa11","name":"Ada"},{"uuid":"bb22","name":"Bo"}]})";
  EXPECT_EQ(must(read_file(file)), text);
  const auto first = written();
  sleep_for(20ms);
  std::ignore = build_state_snapshot();
  EXPECT_EQ(written(), first) << "an unchanged list is not written again";

  // An accounts file that cannot be read shows no accounts, and the next snapshot tries it again.
  const auto sealed = must(read_file(accounts_file_path()));
  must(write_file(accounts_file_path(), "not sealed"));
  forget_cached_accounts();
  EXPECT_TRUE(build_state_snapshot()["account"].is_null());
  EXPECT_EQ(must(read_file(file)), R"({"active":"","accounts":[]})");
  must(write_file(accounts_file_path(), sealed));
  EXPECT_EQ(build_state_snapshot()["account"]["name"], "Bo");
  EXPECT_EQ(must(read_file(file)), text);
  EXPECT_FALSE(path_exists(file.with_suffix(".tmp")));

  // Without its data folder the snapshot comes all the same, and makes no folder for the file.
  must(remove_tree(data_dir()));
  forget_cached_accounts();
  EXPECT_EQ(build_state_snapshot()["accounts"].dump(), R"({"active":"","accounts":[]})");
  EXPECT_FALSE(path_exists(data_dir()));
}

TEST_F(StateSnapshot, WindowFlagsAreTheMainWindowsOwn) {
  const auto frame = custom_frame();
  const auto maximized = main_window_maximized();
  for (const bool on : {true, false}) {
    set_custom_frame(on);
    set_main_window_maximized(!on);
    const auto state = build_state_snapshot();
    EXPECT_EQ(state["customFrame"], on);
    EXPECT_EQ(state["maximized"], !on);
  }
  set_custom_frame(frame);
  set_main_window_maximized(maximized);
}

TEST_F(StateSnapshot, ChangingRequestsReplyTheStateAfterTheChange) {
  const auto state = must(dispatch_request("setExtra", Arguments(json(R"(["resW", 1280])"))));
  EXPECT_EQ(state["config"]["resW"], 1280);
  EXPECT_EQ(state["config"]["uiZoom"], 1.1);
}

}  // namespace
}  // namespace mirn
