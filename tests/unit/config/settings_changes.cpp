/*
 * Checks the single changes to the stored settings, partly by direct calls and partly as named
 * requests through the dispatcher. A change is applied to the settings in memory and then the
 * whole Config is saved, so a failed save leaves the change in memory and a later save carries it
 * to the file. Tests therefore look at on_disk for what was written and at settings_snapshot for
 * what is held. The fixture stores two profiles, `quarlix` and `forge`, before each test.
 */
#include "config/settings_changes.h"

#include <atomic>

#include "api/dispatcher.h"
#include "config/builtin.h"
#include "config/config_json.h"
#include "config/extra.h"
#include "config/settings_store.h"
#include "core/paths.h"
#include "core/threads.h"
#include "support/support.h"

namespace mirn {
namespace {

using testing::HasSubstr;

class SettingsChanges : public TempFolderTest {
 protected:
  SettingsChanges() {
    auto config = default_config();
    config.profiles = {default_profile(), forge_profile()};
    config.selected_profile = "quarlix";
    // Going through the store sets both the memory and the file, so nothing held from an earlier
    // test shows through.
    must(replace_config(std::move(config)));
  }

  static Profile forge_profile() {
    Profile profile;
    profile.id = "forge";
    profile.name = "Forge";
    profile.loader = "forge";
    profile.mc_version = "1.20.1";
    return profile;
  }

  // The arguments are JSON text: an array gives them by position, and the default `null` stands
  // for a request without arguments.
  static Reply request(std::string_view method, std::string_view args = "null") {
    return dispatch_request(method, Arguments(json(args)));
  }

  // Reads and parses the file anew, so a change that reached only the memory does not pass.
  static Config on_disk() { return must(parse_config_json(must(read_file(config_path())))); }

  // A folder takes the name of the temporary file that a save writes first, so the save fails and
  // config.json stays as it was.
  static void block_saving() { must(create_directories(config_path().with_suffix(".tmp"))); }
  static void unblock_saving() { must(remove_tree(config_path().with_suffix(".tmp"))); }
};

TEST_F(SettingsChanges, AnUnknownProfileIsReportedAfterTheSave) {
  // With the file gone, its presence after the refused request proves that the save ran even
  // though no profile matched.
  must(remove_file_if_present(config_path()));
  EXPECT_EQ(error_of(request("selectProfile", R"(["nobody"])")), "unknown profile");
  EXPECT_TRUE(path_exists(config_path()));
  EXPECT_EQ(error_of(rename_profile("nobody", "x")), "unknown profile");
  EXPECT_EQ(error_of(add_profile_extra_mod("nobody", "x")), "unknown profile");
  EXPECT_EQ(on_disk().selected_profile, "quarlix");
}

TEST_F(SettingsChanges, ABlockedSaveIsTheErrorAndTheNextGoodSaveWritesTheChange) {
  block_saving();
  const auto blocked = request("selectProfile", R"(["forge"])");
  EXPECT_THAT(error_of(blocked), testing::Not(HasSubstr("unknown profile")));
  EXPECT_FALSE(error_of(blocked) == "(no error)");
  // The save's error hides the one about the profile: a caller sees `unknown profile` only when
  // the save itself worked.
  EXPECT_EQ(error_of(request("selectProfile", R"(["nobody"])")), error_of(blocked)) << "ahead of unknown profile";
  EXPECT_EQ(settings_snapshot().selected_profile, "forge") << "the change stays in memory";

  unblock_saving();
  // This request changes only the pin, yet its save writes the whole Config and so brings the
  // earlier selection to the file.
  must(request("pinProfile", R"(["forge", true])"));
  const auto saved = on_disk();
  EXPECT_EQ(saved.selected_profile, "forge");
  EXPECT_TRUE(find_profile(saved, "forge")->pinned);
}

TEST_F(SettingsChanges, FiftyConcurrentChangesAllReachTheFileAndNoReaderSeesATornOne) {
  auto config = settings_snapshot();
  for (int index = 0; index < 50; ++index) {
    auto profile = forge_profile();
    profile.id = fmt::format("p{}", index);
    config.profiles.push_back(profile);
  }
  // Long lines, so that a torn file would be likely to show.
  config.jvm_args = std::string(200'000, 'x');
  must(replace_config(config));

  // Both atomics are declared before the reader thread that refers to them, so they outlive it.
  std::atomic<bool> writing = true;
  std::atomic<int> reads = 0;
  auto reader = must(start_thread([&] {
    while (writing) {
      const auto text = read_file(config_path());
      // A read that fails is skipped; what must not happen is a read that succeeds with half a
      // file.
      if (!text) continue;
      EXPECT_TRUE(parse_config_json(*text).has_value());
      ++reads;
    }
  }));
  {
    // The jthreads join when this vector leaves its block. `writing` is therefore cleared only
    // after the last rename has been saved, and the reader runs beside all of them.
    std::vector<std::jthread> writers;
    for (int index = 0; index < 50; ++index) {
      writers.push_back(must(
          start_thread([index] { must(rename_profile(fmt::format("p{}", index), fmt::format("name {}", index))); })));
    }
  }
  writing = false;
  reader.join();

  const auto saved = on_disk();
  for (int index = 0; index < 50; ++index) {
    EXPECT_EQ(find_profile(saved, fmt::format("p{}", index))->name, fmt::format("name {}", index));
  }
  // Without at least one good read the check inside the loop would have proved nothing.
  EXPECT_GT(reads, 0);
  EXPECT_FALSE(path_exists(config_path().with_suffix(".tmp")));
}

TEST_F(SettingsChanges, ProfileRequests) {
  EXPECT_EQ(error_of(request("setProfileVanilla", R"(["quarlix", true])")),
            "the Quarlix profile always plays with the Quarlix mods");
  must(request("setProfileVanilla", R"(["quarlix", false])"));
  // Leaving vanilla needs a profile the Quarlix mods can run in; this one has the loader `forge`
  // and version 1.20.1. Setting it to vanilla has no such condition.
  EXPECT_EQ(error_of(request("setProfileVanilla", R"(["forge", false])")),
            "the Quarlix mods require Fabric on one of: 1.21.11, 26.1.2, 26.2, 26.3");
  must(request("setProfileVanilla", R"(["forge", true])"));
  EXPECT_EQ(error_of(request("setProfileVanilla", R"(["nobody", false])")), "unknown profile");

  must(request("renameProfile", R"(["forge", " \u3000 "])"));
  EXPECT_EQ(find_profile(on_disk(), "forge")->name, "Profile");
  // The limit is 32 characters, not bytes, counted after trimming: `Ünïcødé` counts as 7 although
  // it takes more bytes in UTF-8.
  must(request("renameProfile", R"(["forge", "  Ünïcødé names are cut after thirty-two chars  "])"));
  EXPECT_EQ(find_profile(on_disk(), "forge")->name, "Ünïcødé names are cut after thir");

  must(rename_profile("forge", ""));
  must(request("pinProfile", R"(["forge", true])"));
  EXPECT_TRUE(find_profile(on_disk(), "forge")->pinned);
}

TEST_F(SettingsChanges, ModListsMoveTheModToTheEnd) {
  auto config = settings_snapshot();
  // `sodium` is listed twice on purpose: adding it removes both entries and appends one.
  find_profile(config, "forge")->optional = {"sodium", "lithium", "sodium"};
  must(replace_config(config));
  EXPECT_THAT(must(add_profile_optional_mod("forge", "sodium")).optional, testing::ElementsAre("lithium", "sodium"));
  EXPECT_THAT(must(add_profile_extra_mod("forge", "x")).extra_mods, testing::ElementsAre("x"));
  EXPECT_THAT(find_profile(on_disk(), "forge")->optional, testing::ElementsAre("lithium", "sodium"));
}

TEST_F(SettingsChanges, SetExtraTakesOnlyTheListedValues) {
  // For `resW`, 0 is accepted although it lies below the smallest size of 360, while 359 and 7681
  // are refused. Numbers must be integers in their spelling too, so 1920.0 and 6e1 fail. `uiZoom`
  // and `updateSkip` are refused because this request does not cover them, although both can be
  // stored in other ways.
  const struct {
    std::string_view args;
    bool accepted;
  } cases[] = {
      {R"(["resW", 0])", true},         {R"(["resH", 7680])", true},       {R"(["resW", 360])", true},
      {R"(["resW", 359])", false},      {R"(["resW", 7681])", false},      {R"(["resW", 1920.0])", false},
      {R"(["resW", -1])", false},       {R"(["irFps", 60])", true},        {R"(["irFps", "60"])", false},
      {R"(["irFps", 6e1])", false},     {R"(["irSeconds", 45])", false},   {R"(["irSeconds", 15])", true},
      {R"(["ramAuto", true])", true},   {R"(["fullscreen", 1])", false},   {R"(["gcPreset", "G1"])", false},
      {R"(["gcPreset", "zgc"])", true}, {R"(["priority", "high"])", true}, {R"(["priority", null])", false},
      {R"(["uiZoom", 1.0])", false},    {R"(["updateSkip", "1"])", false}, {R"(["resW"])", false},
  };
  for (const auto& [args, accepted] : cases) {
    const auto reply = request("setExtra", args);
    if (accepted) {
      EXPECT_TRUE(reply.has_value()) << args << ": " << error_of(reply);
    } else {
      // The error names the refused key, which is the first argument of the row.
      EXPECT_EQ(error_of(reply), fmt::format("invalid setting {}", as_text(json(args)[0]))) << args;
    }
  }
  // 360 is the last accepted `resW` in the table, and the refused rows after it must not have
  // replaced it. An accepted row added later would change this value.
  EXPECT_EQ(extra_setting(on_disk(), "resW"), 360);
  EXPECT_EQ(extra_setting(on_disk(), "gcPreset"), "zgc");
}

TEST_F(SettingsChanges, SetExtrasTakesAllOrNone) {
  must(request("setExtras", R"([{"resW": 1920, "resH": 1080}])"));
  // Each of these holds a valid `resW` of 1280 beside a refused entry; the 1920 found at the end
  // shows that the valid half was not stored either.
  for (const auto* refused : {R"([{"resW": 1280, "resH": 100}])", R"([{"resW": 1280, "uiZoom": 1.0}])"}) {
    EXPECT_THAT(error_of(request("setExtras", refused)), testing::StartsWith("invalid setting ")) << refused;
  }
  for (const auto* unreadable : {"[]", R"([{}])", R"([[1920, 1080]])"}) {
    EXPECT_EQ(error_of(request("setExtras", unreadable)), "invalid settings") << unreadable;
  }
  EXPECT_EQ(extra_setting(on_disk(), "resW"), 1920);
  EXPECT_EQ(extra_setting(on_disk(), "resH"), 1080);
}

TEST_F(SettingsChanges, SetZoomStoresAFloatWithinItsRange) {
  // An empty `stored` means refused. Both ends of the range, 0.8 and 1.5, are accepted, while a
  // missing or non-numeric size falls back to 1.0 without an error.
  const struct {
    std::string_view args;
    std::optional<double> stored;
  } cases[] = {
      {"[0.8]", 0.8}, {"[1.5]", 1.5}, {"[0.79]", {}}, {"[1.51]", {}}, {"null", 1.0}, {R"(["1.2"])", 1.0}, {"[1]", 1.0},
  };
  for (const auto& [args, stored] : cases) {
    must(clear_update_skip());  // Any save, to start from a known file.
    const auto reply = request("setZoom", args);
    if (!stored) {
      EXPECT_EQ(error_of(reply), "invalid size") << args;
      continue;
    }
    must(reply);
    const auto zoom = extra_setting(on_disk(), "uiZoom");
    // The kind of number is checked separately because get<double> would also turn a stored
    // integer 1 into 1.0.
    EXPECT_TRUE(zoom.is_number_float()) << args;
    EXPECT_EQ(zoom.get<double>(), *stored) << args;
  }
  EXPECT_THAT(must(read_file(config_path())), HasSubstr("\"uiZoom\": 1.0"));
}

TEST_F(SettingsChanges, SaveThemeRefusesAnOversizedTheme) {
  must(request("saveTheme", R"([{"accent": "#ffffff"}])"));
  const auto oversized = Json::array({Json::object({{"text", std::string(65'536, 'a')}})});
  EXPECT_THAT(error_of(dispatch_request("saveTheme", Arguments(oversized))), HasSubstr("too large"));
  EXPECT_EQ(on_disk().theme, json(R"({"accent": "#ffffff"})"));

  // The limit counts the theme as JSON text: 65,533 letters and two quotes make 65,535 bytes,
  // which is still accepted. A theme need not be an object.
  const auto largest = Json::array({std::string(65'535 - 2, 'a')});
  must(dispatch_request("saveTheme", Arguments(largest)));
  EXPECT_EQ(on_disk().theme->get_ref<const std::string&>().size(), 65'533);

  // A null theme is stored as a present null, so the key is written and not left out.
  must(request("saveTheme", "[null]"));
  EXPECT_THAT(must(read_file(config_path())), HasSubstr("\"theme\": null"));
}

TEST_F(SettingsChanges, SmallerSettings) {
  must(request("setLegacyPalette", R"(["green"])"));
  // An unknown palette is passed over without an error, and the stored one stays.
  must(request("setLegacyPalette", R"(["Purple"])"));
  EXPECT_EQ(on_disk().legacy_electron_palette, "green");

  for (const auto* key : {"updateSkip", "a", "b", "c"}) must(set_extra_setting(key, key));
  must(request("updateSkipClear"));
  // Clearing again, with nothing left to remove, succeeds as well.
  must(request("updateSkipClear"));
  // The order c, a, b comes from the removal: the last entry moves into the place of `updateSkip`.
  EXPECT_EQ(on_disk().extra, json(R"({"c": "c", "a": "a", "b": "b"})"));

  EXPECT_EQ(error_of(request("saveOverlay")), "bad overlay settings");
  EXPECT_EQ(error_of(request("saveOverlay", R"([{"crossSize": 12.5}])")), "bad overlay settings");
  must(request("saveOverlay", R"([{"enabled": true, "crossSize": 3, "scale": 2}])"));
  auto overlay = default_overlay_config();
  overlay.enabled = true;
  overlay.scale = 2;
  EXPECT_EQ(on_disk().overlay, overlay);

  // An absent profile is no error in this call, unlike in `selectProfile`.
  must(select_profile_if_present("nobody"));
  must(set_launch_mode_direct());
  EXPECT_EQ(on_disk().selected_profile, "quarlix");
}

TEST_F(SettingsChanges, RaiseProfileMemory) {
  // An own value of 0 means that the general setting applies, so the first row starts at 4096 and
  // ends at 5120. `wanted` is the ceiling, even for a profile that already has more: 16384 comes
  // down to 8192. The last row would overflow if something were added to it before the ceiling is
  // applied.
  const struct {
    std::int64_t own;
    std::int64_t setting;
    std::int64_t wanted;
    std::int64_t result;
  } cases[] = {
      {0, 4096, 8192, 5120},
      {16384, 4096, 8192, 8192},
      {2048, 4096, 2560, 2560},
      {INT64_MAX, 4096, INT64_MAX, INT64_MAX},
  };
  for (const auto& [own, setting, wanted, result] : cases) {
    auto config = settings_snapshot();
    config.memory_mb = setting;
    find_profile(config, "forge")->memory_mb = own;
    must(replace_config(config));
    EXPECT_EQ(must(raise_profile_memory("forge", wanted)), result);
    EXPECT_EQ(find_profile(on_disk(), "forge")->memory_mb, result);
  }
  EXPECT_FALSE(raise_profile_memory("nobody", 1).has_value());
}

TEST_F(SettingsChanges, DiscardFailedProfileRemovesOnlyAfterAFailure) {
  const auto folder = instance_dir("forge");
  must(write_file(folder / "mods" / "a.jar", "x"));
  // The profile is selected so that its removal also has to move the selection, which goes to
  // `quarlix`.
  must(select_profile("forge"));

  // The result is handed through: a success keeps the folder and returns its value, a failure
  // returns its own error once the profile and its folder are gone.
  EXPECT_EQ(must(discard_failed_profile("forge", Result<int>(3))), 3);
  EXPECT_TRUE(path_exists(folder));

  const Result<int> failed = fail("the pack is broken");
  EXPECT_EQ(error_of(discard_failed_profile("forge", failed)), "the pack is broken");
  EXPECT_FALSE(path_exists(folder));
  const auto saved = on_disk();
  EXPECT_EQ(find_profile(saved, "forge"), nullptr);
  EXPECT_EQ(saved.selected_profile, "quarlix");
}

}  // namespace
}  // namespace mirn
