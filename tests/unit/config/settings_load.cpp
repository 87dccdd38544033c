/*
 * Runs load_config and save_config against real files in a temporary data folder, writing settings
 * bytes first and then checking the loaded Config, the saved bytes and the other files left in the
 * folder. A start is a load followed at once by a save, so what a load drops or repairs soon
 * reaches the disk; the cases therefore look at both halves. They cover migration of old settings,
 * repair of single values, files that cannot be parsed, a path that cannot be read, and imports
 * that stopped halfway. The overlay's own reader, overlay_settings_from_file, is checked on the
 * same file with its different tolerance for errors.
 */
#include "config/builtin.h"
#include "config/config_json.h"
#include "config/overlay_settings.h"
#include "config/settings_changes.h"
#include "config/settings_store.h"
#include "core/paths.h"
#include "support/support.h"

namespace mirn {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

class SettingsLoad : public TempFolderTest {
 protected:
  // Stores the bytes exactly as given, so a case can hold a byte order mark, invalid UTF-8 or
  // nothing at all.
  void write_settings(std::string_view bytes) { must(write_file(config_path(), bytes)); }
  std::string settings_bytes() { return must(read_file(config_path())); }

  /// What a start does: load, then save at once.
  Config start() {
    // The save must directly follow the load: the tests on damaged files rely on this pair both
    // replacing the file and leaving a copy of the old bytes.
    auto config = load_config();
    must(save_config(config));
    return config;
  }

  // Finds copies by the prefix of their name and returns bare names, so a caller that wants the
  // content has to join them to data_dir() again.
  std::vector<std::string> kept_copies() {
    std::vector<std::string> names;
    for (const auto& entry : entries_of(data_dir())) {
      if (entry.name.starts_with("config-unreadable-")) names.push_back(entry.name);
    }
    return names;
  }
};

// Written by an older launcher, with keys this one does not know at every level.
constexpr std::string_view kOldSettings = R"({
  "memoryMb": 6144,
  "selectedProfile": "welt",
  "profiles": [
    {"id": "welt", "name": "Schöne Welt 🌍", "mcVersion": "1.21.11", "loader": "Fabric", "optional": ["sodium"],
     "pinnedMods": {"sodium": "x", "lithium": "y"}, "created": 5, "farbe": {"rgb": [1, 2.50, "grün"]}},
    {"id": "quarlix", "name": "Quarlix", "optional": ["lithium"], "imported": false, "künftig": null}
  ],
  "servers": [{"id": "s", "name": "Sérveur", "port": 25566, "motd": "Grüße\n"}],
  "partners": [{"id": "p", "name": "P", "host": "h", "text": "", "accent": "#000000", "backend": "", "x": 1}],
  "overlay": {"scale": 1.25, "crossSize": 50, "newWidget": true},
  "theme": {"accent": "#123456", "ränder": [0.5]},
  "optimizerRev": 0,
  "recentServers": [{"host": "a", "name": "Ä", "profile": "welt", "lastPlayed": 1}, 7, "x"],
  "updateSkip": "0.3.100",
  "zukunft": {"tief": {"tiefer": [{"ganz": "unten"}]}}
})";

TEST_F(SettingsLoad, MigratesAnOldFileKeepingWhatItDoesNotKnowAndASecondStartChangesNoByte) {
  write_settings(kOldSettings);
  const auto config = start();
  const auto first = settings_bytes();
  const auto written = json(first);

  EXPECT_EQ(written["memoryMb"], 6144);
  // The file says 0 and has an optional list with just "sodium"; reaching 4 means the pending
  // migrations ran during this one start.
  EXPECT_EQ(written["optimizerRev"], 4);
  EXPECT_EQ(written["zukunft"], json(R"({"tief": {"tiefer": [{"ganz": "unten"}]}})"));
  EXPECT_EQ(written["updateSkip"], "0.3.100");
  EXPECT_EQ(written["theme"], json(R"({"accent": "#123456", "ränder": [0.5]})"));
  EXPECT_EQ(written["recentServers"],
            json(R"([{"host": "a", "name": "Ä", "profile": "welt", "lastPlayed": 1}, 7, "x"])"));

  // Profiles keep keys unknown to the launcher, here "farbe" with its nested array. The number
  // 2.50 comes back equal to 2.5, so values survive but not their spelling.
  const auto& welt = written["profiles"][0];
  EXPECT_EQ(welt["name"], "Schöne Welt 🌍");
  EXPECT_EQ(welt["farbe"], json(R"({"rgb": [1, 2.5, "grün"]})"));
  EXPECT_EQ(welt["optional"], Json(default_optional_mods())) << "the last migration reaches every Fabric profile";
  // The file lists "sodium" before "lithium". Finding "lithium" first shows that this map does not
  // keep the order of the file.
  EXPECT_EQ(welt["pinnedMods"].begin().key(), "lithium");
  const auto& builtin = written["profiles"][1];
  // The stored name "Quarlix" is replaced for the built-in profile, whereas
  // RepairsValuesOutsideTheirSets shows that a name such as "Mine" stays under the same id.
  EXPECT_EQ(builtin["name"], "Mirn Client");
  // The value of this key is null, so the check asks for the key's presence; a lookup could not
  // tell a kept null from a dropped key.
  EXPECT_TRUE(builtin.contains("künftig"));
  EXPECT_EQ(config.profiles.size(), 2) << "the built-in profile is there already";

  EXPECT_EQ(written["servers"][0]["motd"], "Grüße\n");
  // Partners and the overlay lose unknown keys, unlike the top level, the theme and the profiles
  // checked above.
  EXPECT_FALSE(written["partners"][0].contains("x"));
  // A crossSize of 50 comes out as 12, while the scale of 1.25 is accepted and stays.
  EXPECT_EQ(written["overlay"]["crossSize"], 12);
  EXPECT_EQ(written["overlay"]["scale"], 1.25);
  EXPECT_FALSE(written["overlay"].contains("newWidget"));
  EXPECT_THAT(first, HasSubstr("\"Schöne Welt 🌍\""));

  // The second start reads what the first one wrote. Equal bytes prove that migration and repair
  // have settled, so a launcher that is merely opened does not keep rewriting the settings in new
  // forms. No copy may appear either, since both files could be read.
  start();
  EXPECT_EQ(settings_bytes(), first);
  EXPECT_TRUE(kept_copies().empty());
}

TEST_F(SettingsLoad, NoFileGivesTheRepairedDefaultsWithoutWritingAnything) {
  // A plain load, not start(), because the point is that reading alone creates no file.
  const auto config = load_config();
  EXPECT_FALSE(path_exists(config_path()));
  ASSERT_EQ(config.profiles.size(), 1);
  EXPECT_EQ(config.profiles[0].id, "quarlix");
  EXPECT_EQ(config.profiles[0].optional, default_optional_mods());
  EXPECT_EQ(config.selected_profile, "quarlix");
  EXPECT_EQ(config.optimizer_rev, 4);
  EXPECT_EQ(config.update_channel, "release");
  EXPECT_EQ(config.legacy_electron_palette, "purple");

  write_settings("{}");
  auto from_empty = load_config();
  // The creation time may differ between the two loads, so it is aligned before the whole configs
  // are compared. With that done, an empty object must give the same result as no file.
  from_empty.profiles[0].created = config.profiles[0].created;
  EXPECT_EQ(from_empty, config);
}

TEST_F(SettingsLoad, RepairsValuesOutsideTheirSets) {
  // Each case pairs a file with a check on the loaded config. Memory shows the bounds: 512 becomes
  // 4096, 1024 is accepted as it is, and 100000 is not capped. Names are matched by case, so
  // "Official" falls back to "direct" while "official" stays.
  const struct {
    std::string_view file;
    std::function<bool(const Config&)> holds;
  } cases[] = {
      {R"({"memoryMb": 512})", [](const Config& c) { return c.memory_mb == 4096; }},
      {R"({"memoryMb": 1024})", [](const Config& c) { return c.memory_mb == 1024; }},
      {R"({"memoryMb": 100000})", [](const Config& c) { return c.memory_mb == 100000; }},
      {R"({"launchMode": "Official"})", [](const Config& c) { return c.launch_mode == "direct"; }},
      {R"({"launchMode": "official"})", [](const Config& c) { return c.launch_mode == "official"; }},
      {R"({"brand": "Tesmoor"})", [](const Config& c) { return c.brand == "quarlix"; }},
      {R"({"legacyElectronPalette": "green"})", [](const Config& c) { return c.legacy_electron_palette == "green"; }},
      {R"({"updateChannel": "beta", "windowFrame": "sys"})",
       [](const Config& c) { return c.update_channel == "beta" && c.window_frame == "custom"; }},
      {R"({"optimizerRev": 9})", [](const Config& c) { return c.optimizer_rev == 9; }},
      {R"({"profiles": [{"id": "a"}, {"id": "quarlix", "name": "Mine"}]})",
       [](const Config& c) { return c.profiles.size() == 2 && c.profiles[1].name == "Mine"; }},
      {R"({"overlay": {"scale": 2.5, "crossStyle": "Cross", "crossColor": "#FFAA00", "accent": "a259ff"}})",
       [](const Config& c) {
         // Four repairs in one file: the scale 2.5 returns to 1.0, "Cross" ends as "cross", the
         // colour keeps its capital letters, and the accent without a leading # gains one.
         return c.overlay.scale == 1.0 && c.overlay.cross_style == "cross" && c.overlay.cross_color == "#FFAA00" &&
                c.overlay.accent == "#a259ff";
       }},
  };
  for (const auto& [file, holds] : cases) {
    write_settings(file);
    EXPECT_TRUE(holds(load_config())) << file;
  }
}

TEST_F(SettingsLoad, MigrationsSkipImportedVanillaAndUnsupportedProfiles) {
  // Five profiles go in and five must come out, although two share the id "quarlix": duplicates
  // are neither merged nor dropped. The pair separates the effect of the vanilla mark from that of
  // the imported mark on the same id.
  write_settings(R"({"optimizerRev": 2, "profiles": [
    {"id": "quarlix", "vanilla": true, "optional": []},
    {"id": "quarlix", "imported": true},
    {"id": "forge", "loader": "forge"},
    {"id": "has", "loader": "fabric", "mcVersion": "26.2", "extraMods": ["sodium"], "optional": ["fastquit"]},
    {"id": "old", "loader": "fabric", "mcVersion": "1.20.1"}
  ]})");
  const auto config = load_config();
  ASSERT_EQ(config.profiles.size(), 5);
  // The vanilla profile still gains these three mods in this order, so the vanilla mark does not
  // hold back every addition. The imported one, the Forge one and the one for 1.20.1 stay empty.
  EXPECT_THAT(config.profiles[0].optional, ElementsAre("c2me-fabric", "scalablelux", "fastquit"));
  EXPECT_TRUE(config.profiles[1].optional.empty());
  EXPECT_TRUE(config.profiles[2].optional.empty());
  // Builds the list for profile "has". "sodium" is left out because extraMods already contains it,
  // and "fastquit" keeps its first place because the player had it. The remaining defaults follow
  // in their usual order, without a second "fastquit".
  auto expected = default_optional_mods();
  std::erase(expected, "sodium");
  std::erase(expected, "fastquit");
  expected.insert(expected.begin(), "fastquit");
  EXPECT_EQ(config.profiles[3].optional, expected);
  EXPECT_TRUE(config.profiles[4].optional.empty());
}

// The player's profiles must outlive a file that this launcher cannot read.
TEST_F(SettingsLoad, DamagedFilesGiveTheDefaultsAndTheirBytesSurvive) {
  // Four of the five files carry a memoryMb of 8192, so finding 4096 later proves that nothing was
  // salvaged from them. They fail in different ways: a byte order mark, a string where a profile
  // needs a number, a text cut short, a byte that is not UTF-8, and no content.
  const std::string_view damaged[] = {
      "\xEF\xBB\xBF{\"memoryMb\": 8192}",
      R"({"memoryMb": 8192, "profiles": [{"id": "mine", "memoryMb": "2048"}]})",
      R"({"memoryMb": 8192, "profiles": [{"id": "mine")",
      "{\"memoryMb\": 8192, \"javaPath\": \"C:\\\\Programme\\\\J\xe4va\"}",
      "",
  };
  for (const auto bytes : damaged) {
    // Clears the folder between cases; copies left by an earlier one would break the check for
    // exactly one copy.
    must(remove_tree(data_dir()));
    write_settings(bytes);

    const auto config = start();
    EXPECT_EQ(config.memory_mb, 4096) << bytes;
    // The save must have put a readable file in place of the damaged one, or the next start would
    // fail to parse again.
    EXPECT_EQ(must(parse_config_json(settings_bytes())).memory_mb, 4096);
    const auto copies = kept_copies();
    ASSERT_EQ(copies.size(), 1) << bytes;
    // Compares raw bytes, not parsed text, since the copy is what a player would recover profiles
    // from. Even the empty file gets a copy.
    EXPECT_EQ(must(read_file(must(data_dir().child(copies[0])))), bytes);
  }
}

TEST_F(SettingsLoad, AFileThatCannotBeReadOrCopiedIsNotReplaced) {
  // A folder in the file's place fails the read and the copy alike.
  must(create_directories(config_path()));
  // The load still returns a usable config here. It is the save that refuses, because the old
  // content could be neither read nor kept.
  auto config = load_config();
  EXPECT_THAT(error_of(save_config(config)), HasSubstr("not replaced"));
  EXPECT_TRUE(is_directory(config_path()));

  // With the obstacle gone, the same config saves without another load, so the refusal does not
  // outlast its cause.
  must(remove_tree(config_path()));
  must(save_config(config));
  EXPECT_EQ(must(parse_config_json(settings_bytes())).profiles.size(), 1);
}

TEST_F(SettingsLoad, TheOverlayProcessReadsOnlyTheOverlay) {
  // This reader is more lenient than load_config in one way: a javaPath of the wrong type does not
  // matter to it. A wrong type or a repeated key inside the overlay gives the defaults for the
  // whole overlay. An array is read by position, so [true, false] sets enabled and then
  // keystrokes, and a crossSize of 41 falls back to its default.
  const struct {
    std::string_view file;
    OverlayConfig overlay;
  } cases[] = {
      {R"({"javaPath": 3, "overlay": {"enabled": true, "crossSize": 41}})", {.enabled = true}},
      {R"({"overlay": {"enabled": "yes"}})", {}},
      {R"({"overlay": {"enabled": true, "enabled": true}})", {}},
      {R"({"overlay": [true, false]})", {.enabled = true, .keystrokes = false}},
      {"not json", {}},
  };
  for (const auto& [file, overlay] : cases) {
    write_settings(file);
    EXPECT_EQ(overlay_settings_from_file(config_path()), overlay) << file;
  }
  // A missing file gives defaults as well, with no error for the caller to handle.
  EXPECT_EQ(overlay_settings_from_file(data_dir() / "missing.json"), OverlayConfig());
}

// A crash while an import copied its files left its profile saved and half made.
TEST_F(SettingsLoad, LeavesOutAnImportThatDidNotFinishButKeepsItsFiles) {
  write_settings(R"({"selectedProfile": "pack", "profiles": [{"id": "pack", "name": "Pack", "imported": true},
    {"id": "done", "name": "Done", "imported": true}]})");
  // The empty file is enough to mark the import as unfinished. "done" is imported too but has no
  // marker, which makes it the control.
  must(write_file(unfinished_import_marker("pack"), ""));
  must(write_file(instance_dir("pack") / "options.txt", "lang:de_de"));

  const auto config = start();
  std::vector<std::string> ids;
  for (const auto& profile : config.profiles) ids.push_back(profile.id);
  // The file has no built-in profile, so the load adds one, ahead of "done". The selection pointed
  // at "pack" and has to move, or it would name a profile that is no longer listed.
  EXPECT_THAT(ids, ElementsAre(kBuiltinProfileId, "done"));
  EXPECT_EQ(config.selected_profile, kBuiltinProfileId);
  EXPECT_TRUE(is_file(instance_dir("pack") / "options.txt"));
}

}  // namespace
}  // namespace mirn
