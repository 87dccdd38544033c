/*
 * Checks the settings form, which changes many settings in one call, and the brand and shop files
 * that follow from it. Every value of the form is judged alone: a refused one is passed over and
 * the others still apply, so the call itself reports success. The settings are saved first, and
 * the files kept beside them are written from the new state. The fixture stores three profiles
 * before each test, and their order matters for the shop files.
 */
#include "config/settings_form.h"

#include "api/dispatcher.h"
#include "config/brand_and_shop_files.h"
#include "config/builtin.h"
#include "config/config_json.h"
#include "config/settings_changes.h"
#include "config/settings_store.h"
#include "core/paths.h"
#include "support/support.h"

namespace mirn {
namespace {

using testing::HasSubstr;

class SettingsForm : public TempFolderTest {
 protected:
  SettingsForm() {
    auto config = default_config();
    config.profiles = {default_profile(), named_profile("a"), named_profile("b")};
    config.selected_profile = "quarlix";
    // 7 cannot be mistaken for a current time, so a test can tell whether the stamp was touched.
    config.discord_changed = 7;
    must(replace_config(std::move(config)));
  }

  static Profile named_profile(std::string_view id) {
    Profile profile;
    profile.id = id;
    profile.name = id;
    return profile;
  }

  static Reply request(std::string_view method, std::string_view args = "null") {
    return dispatch_request(method, Arguments(json(args)));
  }

  static Config on_disk() { return must(parse_config_json(must(read_file(config_path())))); }
  static Path shop_file(std::string_view id) { return instance_dir(id) / "quarlix" / "launcher-shop-settings.json"; }
};

TEST_F(SettingsForm, RefusedValuesLeaveEverySettingAsItWas) {
  const auto before = settings_snapshot();
  // Each value breaks its rule by case, type, range or scheme. The last three are different:
  // `tesmoor` and 1.2 are valid in their own requests, but the form does not take `brand`,
  // `uiZoom` or `theme`.
  const auto refused = json(R"({
    "launchMode": "Official", "memoryMb": 1023, "javaPath": 5, "closeOnLaunch": "true", "windowFrame": "native",
    "backendUrl": "http://example.test", "discord": 0, "consoleWindow": null, "updateChannel": "Beta",
    "edition": "pocket", "theme": {"accent": "#000000"}, "brand": "tesmoor", "uiZoom": 1.2
  })");
  for (const auto* memory : {"1023", "65537", "2048.0", "2e3", "\"2048\"", "-2048", "18446744073709551615"}) {
    auto form = refused;
    // This replaces the 1023 above, so each round tests one spelling. 1023 and 65537 lie just
    // outside the limits, and 2048.0 has a permitted value but is no integer.
    form["memoryMb"] = json(memory);
    must(apply_settings(form));
    EXPECT_EQ(settings_snapshot(), before) << memory;
  }
  for (const auto* other : {"\"settings\"", "12", "null", "[]"}) {
    must(remove_file_if_present(config_path()));
    // The value is wrapped as the first argument, so `[]` arrives as an empty array and is saved
    // without a change. The bare `[]` at the end has no first argument and is an error.
    must(request("saveSettings", fmt::format("[{}]", other)));
    EXPECT_TRUE(path_exists(config_path())) << "saved even so: " << other;
  }
  EXPECT_EQ(on_disk(), before);
  EXPECT_EQ(error_of(request("saveSettings", "[]")), "missing settings");
}

TEST_F(SettingsForm, AcceptedValuesAreStoredAsTheirRulesSay) {
  const auto reply = must(request("saveSettings", R"([{
    "launchMode": "official", "memoryMb": 65536, "javaPath": "\u00a0 C:\\Java\\bin\\java.exe \t",
    "jvmArgs": " -Xss2m ", "closeOnLaunch": true, "modJarPath": "  \"C:\\mods\\ client.jar\"  ",
    "modUpdateUrl": " https://example.test/mod ", "newsUrl": "", "windowFrame": "system",
    "backendUrl": "  https://backend.example.test  ", "consoleWindow": false, "minimizePlay": false,
    "legacyElectronTheme": true, "updateChannel": "beta", "edition": "bedrock"
  }])"));
  EXPECT_EQ(reply["config"]["launchMode"], "official") << "the reply is the state after the change";

  const auto saved = on_disk();
  EXPECT_EQ(saved.launch_mode, "official");
  EXPECT_EQ(saved.memory_mb, 65536);
  // Trimming also removes the no-break space and the tab.
  EXPECT_EQ(saved.java_path, "C:\\Java\\bin\\java.exe");
  EXPECT_EQ(saved.jvm_args, "-Xss2m");
  EXPECT_TRUE(saved.close_on_launch);
  // Outer spaces go first, then the surrounding quotes; the space inside the path stays.
  EXPECT_EQ(saved.mod_jar_path, "C:\\mods\\ client.jar");
  EXPECT_EQ(saved.mod_update_url, "https://example.test/mod");
  EXPECT_EQ(saved.window_frame, "system");
  EXPECT_EQ(saved.backend_url, "https://backend.example.test");
  // The form asks for a console window, the Config stores its absence, so false becomes true here
  // and in the next line.
  EXPECT_TRUE(saved.no_console_window);
  EXPECT_TRUE(saved.no_minimize_play);
  EXPECT_FALSE(saved.legacy_electron_theme);
  EXPECT_EQ(saved.update_channel, "beta");
  EXPECT_EQ(saved.edition, "bedrock");

  // 1024 is the lowest amount accepted. A blank backendUrl clears the stored address, whereas a
  // plain http one is passed over.
  must(apply_settings(json(R"({"memoryMb": 1024, "backendUrl": "   "})")));
  EXPECT_EQ(on_disk().memory_mb, 1024);
  EXPECT_EQ(on_disk().backend_url, "");
}

TEST_F(SettingsForm, DiscordTimeChangesOnlyWithTheSetting) {
  must(apply_settings(json(R"({"discord": true})")));
  EXPECT_EQ(on_disk().discord_changed, 7) << "already on";
  must(apply_settings(json(R"({"discord": false})")));
  const auto saved = on_disk();
  EXPECT_TRUE(saved.no_discord);
  // The stamp is in milliseconds, and any current time is above this number.
  EXPECT_GT(saved.discord_changed, 1'700'000'000'000);
}

TEST_F(SettingsForm, TheShopSwitchRewritesEveryProfilesFileAfterTheSave) {
  must(apply_settings(json(R"({"shopCoinAdvancements": false})")));
  EXPECT_FALSE(on_disk().shop_coin_advancements);
  for (const auto* id : {"quarlix", "a", "b"}) {
    const auto file = must(read_json_file(shop_file(id)));
    // The first 36 characters end right after `\"updated\":`, which leaves out the value that
    // changes from run to run.
    EXPECT_EQ(file.dump().substr(0, 36), R"({"coinAdvancements":false,"updated":)") << id;
    EXPECT_FALSE(path_exists(shop_file(id).with_suffix(".tmp")));
  }

  // A file where the folder should be stops the loop at that profile.
  must(remove_tree(instance_dir("a")));
  must(write_file(instance_dir("a"), "in the way"));
  EXPECT_FALSE(apply_settings(json(R"({"shopCoinAdvancements": true})")).has_value());
  EXPECT_TRUE(on_disk().shop_coin_advancements) << "config.json was saved first";
  EXPECT_TRUE(flag_at(must(read_json_file(shop_file("quarlix"))), "coinAdvancements"));
  // The loop goes through `quarlix`, `a` and `b` in turn and ends at `a`. The fallback `true`
  // makes a missing flag fail, so `b` must still hold the false written earlier.
  EXPECT_FALSE(flag_at(must(read_json_file(shop_file("b"))), "coinAdvancements", true)) << "later profiles kept";

  // A failed save touches no shop file.
  must(create_directories(config_path().with_suffix(".tmp")));
  EXPECT_FALSE(apply_settings(json(R"({"shopCoinAdvancements": false})")).has_value());
  EXPECT_TRUE(flag_at(must(read_json_file(shop_file("quarlix"))), "coinAdvancements"));
}

TEST_F(SettingsForm, BrandFileFollowsTheSettingEvenWhenTheBrandIsRefused) {
  const auto brand_file = data_dir() / "brand.json";
  // The rows build on each other: the two refused brands come after `tesmoor` and must leave it
  // stored.
  const struct {
    std::string_view args;
    std::string_view stored;
  } cases[] = {{R"(["tesmoor"])", "tesmoor"},
               {R"(["Quarlix"])", "tesmoor"},
               {"[7]", "tesmoor"},
               {R"(["quarlix"])", "quarlix"},
               {"null", "quarlix"}};
  for (const auto& [args, stored] : cases) {
    // With the file removed, finding it again shows that it is rewritten even when the brand is
    // refused.
    must(remove_file_if_present(brand_file));
    EXPECT_EQ(must(request("setBrand", args)), Json()) << args;
    EXPECT_EQ(on_disk().brand, stored) << args;
    EXPECT_EQ(text_at(must(read_json_file(brand_file)), "brand"), stored) << args;
  }

  // Called directly, the writer turns a name it does not know, including one in the wrong case,
  // into `quarlix`.
  for (const auto* brand : {"Tesmoor", "", "other"}) {
    write_brand_file(brand);
    EXPECT_EQ(text_at(must(read_json_file(brand_file)), "brand"), "quarlix") << brand;
  }
  EXPECT_FALSE(path_exists(brand_file.with_suffix(".tmp")));
}

}  // namespace
}  // namespace mirn
