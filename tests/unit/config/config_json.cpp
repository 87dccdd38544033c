/*
 * Checks how settings are read from JSON text and written back. parse_config_json turns a whole
 * file into a Config or a single error, and write_config_json turns a Config into text; the
 * readers for overlay, profiles and partners are also called on their own. Many checks compare the
 * written text or its keys, because key order, number spelling and kept unknown keys show only
 * there. Each test builds its own values, so the tests can run in any order.
 */
#include "config/config_json.h"

#include "config/builtin.h"
#include "support/support.h"

namespace mirn {
namespace {

using testing::HasSubstr;

// Keys come back in the order in which the object holds them, and the ElementsAre checks below
// depend on that. Json has to keep insertion order: a type that sorts its keys would put
// `backendUrl` ahead of `launchMode`.
std::vector<std::string> keys_of(const Json& object) {
  std::vector<std::string> keys;
  for (const auto& [key, value] : object.items()) keys.push_back(key);
  return keys;
}

TEST(ConfigJson, EmptyObjectReadsAsDefaultsAndWritesTheAlwaysWrittenKeys) {
  const auto config = must(parse_config_json(" {} \n"));
  EXPECT_EQ(config, default_config());

  const auto text = write_config_json(config);
  EXPECT_EQ(text.back(), '}');
  const auto written = json(text);
  // The list is exact, so a key that is added, moved or left out at its default value fails here.
  // `theme` is missing because the defaults have none.
  EXPECT_THAT(keys_of(written),
              testing::ElementsAre("launchMode", "memoryMb", "javaPath", "jvmArgs", "closeOnLaunch", "modJarPath",
                                   "modUpdateUrl", "newsUrl", "selectedProfile", "profiles", "edition", "brand",
                                   "backendUrl", "windowFrame", "legacyElectronTheme", "servers", "updateChannel",
                                   "noConsoleWindow", "noMinimizePlay", "optimizerRev", "onlineStatus", "statusChanged",
                                   "overlay", "noDiscord", "discordChanged", "shopCoinAdvancements"));
  EXPECT_EQ(written["overlay"].size(), 14);
  // An empty array stays on one line even in the indented layout.
  EXPECT_THAT(text, HasSubstr("\n  \"profiles\": [],\n"));
  EXPECT_THAT(text, HasSubstr("\n  \"overlay\": {\n    \"enabled\": false,\n"));
  EXPECT_THAT(text, HasSubstr("\n    \"scale\": 1.0,\n"));
}

TEST(ConfigJson, RefusesWholeFilesThatAreDamaged) {
  // 9223372036854775808 is one more than a signed 64-bit integer can hold. 12.0 is refused for
  // `crossSize` because a number with a point is no integer, even when its value is whole. The
  // lone surrogate spoils the file although its key is unknown, so values that are merely carried
  // along must be valid JSON too.
  const struct {
    std::string_view text;
    std::string_view error;
  } cases[] = {
      {"", "invalid JSON"},
      {"  \n ", "invalid JSON"},
      {"\xEF\xBB\xBF{}", "byte-order mark"},
      {"[]", "struct Config"},
      {"{} x", "at line 1 column"},
      {"{\"javaPath\": \"\",}", "invalid JSON"},
      {"{\"memoryMb\": 4096.0}", "memoryMb: invalid type: fraction"},
      {"{\"memoryMb\": 4e3}", "memoryMb: invalid type"},
      {"{\"memoryMb\": 9223372036854775808}", "invalid value"},
      {"{\"memoryMb\": \"4096\"}", "memoryMb: invalid type: string"},
      {"{\"javaPath\": null}", "javaPath: invalid type: null"},
      {"{\"brand\": \"a\", \"brand\": \"b\"}", "duplicate field `brand`"},
      {"{\"overlay\": null}", "struct OverlayConfig"},
      {"{\"overlay\": {\"crossSize\": 12.0}}", "crossSize"},
      {"{\"overlay\": {\"enabled\": \"yes\"}}", "enabled"},
      {"{\"profiles\": {}}", "profiles"},
      {"{\"profiles\": [\"quarlix\"]}", "struct Profile"},
      {"{\"profiles\": [{\"id\": \"a\", \"id\": \"b\"}]}", "duplicate field `id`"},
      {"{\"profiles\": [{\"pinnedMods\": null}]}", "pinnedMods"},
      {"{\"profiles\": [{\"loaderVersion\": null}]}", "loaderVersion"},
      {"{\"profiles\": [{\"lastPlayed\": 18446744073709551615}]}", "lastPlayed"},
      {"{\"servers\": [{\"port\": \"25565\"}]}", "port"},
      {"{\"servers\": [3]}", "struct HostedServer"},
      {"{\"partners\": [{\"id\": 3}]}", "id"},
      {"{\"a\": \"\\ud800\"}", "invalid JSON"},
  };
  for (const auto& [text, error] : cases) {
    EXPECT_THAT(error_of(parse_config_json(text)), HasSubstr(error)) << text;
  }
}

TEST(ConfigJson, SaysWhereTheRecordWasRefused) {
  // Lines and columns count from 1, and the position is that of the refused value, not of its key.
  // In the first row the indent, the key, the colon and a space fill columns 1 to 14, so the
  // value's opening quote is at 15. In the second, column 77 is the `2` of the repeated
  // `memoryMb`; the brace and the escaped quote inside earlier strings must not mislead the
  // search. In the third, column 33 is the `3` given where a server's name belongs.
  const struct {
    std::string_view text;
    std::string_view position;
  } cases[] = {
      {"{\n  \"memoryMb\": \"4096\"}", "at line 2 column 15"},
      {R"({"a": {"b": "}"}, "profiles": [{}, {"id": "x\"", "memoryMb": 1, "memoryMb": 2}]})", "at line 1 column 77"},
      {"{\"servers\": [{\"port\": 1}, [\"s\", 3]]}", "at line 1 column 33"},
      {"[]", "at line 1 column 1"},
  };
  for (const auto& [text, position] : cases) {
    EXPECT_THAT(error_of(parse_config_json(text)), testing::EndsWith(position)) << text;
  }
}

TEST(ConfigJson, RefusesNestingOf128Levels) {
  // The object is itself the first level, so levels - 1 arrays go inside it: 127 means 126 arrays
  // and is read, 128 means 127 arrays and is refused.
  const auto nested = [](int levels) {
    return "{\"deep\": " + std::string(levels - 1, '[') + std::string(levels - 1, ']') + "}";
  };
  EXPECT_TRUE(parse_config_json(nested(127)).has_value());
  EXPECT_FALSE(parse_config_json(nested(128)).has_value());
}

TEST(ConfigJson, ReadsLenientlyWhereTheFileMayBeOld) {
  // A null list reads as empty and a null theme as absent, while a null `javaPath` or `overlay` is
  // an error.
  const auto config = must(parse_config_json(R"({
    "memoryMb": -5, "profiles": null, "servers": null, "partners": null, "recentServers": null, "theme": null,
    "launchmode": "official", "zoom": 1, "zoom": 2, "other": [],
    "overlay": {"enabled": true, "scale": 2, "unknown": {"a": 1}}
  })"));
  EXPECT_EQ(config.memory_mb, -5);
  EXPECT_TRUE(config.profiles.empty());
  EXPECT_FALSE(config.theme.has_value());
  // Key names match by exact case, so `launchmode` is kept as an unknown key and launch_mode stays
  // at its default. A repeated unknown key is no error: the last `zoom` wins.
  EXPECT_EQ(config.extra, json(R"({"launchmode": "official", "zoom": 2, "other": []})"));
  EXPECT_EQ(config.launch_mode, "direct");
  auto overlay = default_overlay_config();
  overlay.enabled = true;
  overlay.scale = 2.0;
  // Equality with the adjusted defaults also shows that the unknown key inside `overlay` is
  // dropped.
  EXPECT_EQ(config.overlay, overlay);
}

TEST(ConfigJson, ProfilesKeepUnknownKeysAndLeaveOutEmptyOnes) {
  const auto config = must(parse_config_json(R"({"profiles": [
    {"before": 1, "id": "a", "pinnedMods": {"sodium": "2", "lithium": "1", "sodium": "3"}, "extraMods": null,
     "color": {"z": 1.50, "a": 1e2}, "Name": "x"},
    {"id": "b", "imported": false, "vanilla": false, "loaderVersion": "", "disabledMods": [], "pinnedMods": {}}
  ]})"));
  // `auto` copies the array out of the parsed temporary; a reference would dangle after this line.
  const auto written = json(write_config_json(config))["profiles"];
  // Known keys come first, then the unknown ones in file order. `Name` differs from `name` in case
  // only and counts as unknown.
  EXPECT_THAT(keys_of(written[0]),
              testing::ElementsAre("id", "name", "mcVersion", "loader", "extraMods", "pinnedMods", "optional",
                                   "memoryMb", "lastPlayed", "created", "locked", "pinned", "before", "color", "Name"));
  // Pinned mods are written sorted by key, and the last of two equal keys wins.
  EXPECT_THAT(keys_of(written[0]["pinnedMods"]), testing::ElementsAre("lithium", "sodium"));
  EXPECT_EQ(written[0]["pinnedMods"]["sodium"], "3");
  EXPECT_THAT(keys_of(written[1]), testing::ElementsAre("id", "name", "mcVersion", "loader", "extraMods", "optional",
                                                        "memoryMb", "lastPlayed", "created", "locked", "pinned"));
  EXPECT_THAT(write_config_json(config), HasSubstr("\"z\": 1.5,\n"));
  EXPECT_THAT(write_config_json(config), HasSubstr("\"a\": 100.0\n"));
}

TEST(ConfigJson, ServersKeepUnknownKeysAndPartnersDropThem) {
  const auto config = must(parse_config_json(R"({
    "servers": [{"name": "x", "motd": {"b": [1]}}],
    "partners": [{"name": "n", "host": "h", "extra": {"deep": true}}, ["q", "Q", "host:1"]]
  })"));
  EXPECT_EQ(hosted_server_to_value(config.servers[0]),
            json(R"({"id": "", "name": "x", "type": "", "mcVersion": "", "port": 0, "memoryMb": 0, "pinned": false,
                     "created": 0, "motd": {"b": [1]}})"));
  EXPECT_EQ(partner_to_value(config.partners[0]),
            json(R"({"id": "", "name": "n", "host": "h", "text": "", "accent": "", "backend": ""})"));
  // An array fills the fields in order, here id, name and host; the rest stay empty.
  EXPECT_EQ(config.partners[1], make_partner("q", "Q", "host:1", "", "", ""));
}

TEST(ConfigJson, ReadsRecordsGivenAsArrays) {
  EXPECT_EQ(must(overlay_from_value(json("[true]"))).enabled, true);
  // Parentheses make 15 copies of `true`, one more than the overlay has fields. Braces would make
  // a list of two elements.
  EXPECT_THAT(error_of(overlay_from_value(Json(Json::array_t(15, true)))), HasSubstr("at most 14"));
  EXPECT_EQ(must(parse_partners_json(R"([["a", "b", "c", "d", "e", "f"]])"))[0].backend, "f");
  EXPECT_FALSE(parse_partners_json(R"([["a", "b", "c", "d", "e", "f", "g"]])").has_value());
  EXPECT_EQ(must(profiles_from_value(json(R"([["p", "P"]])")))[0].name, "P");
  // A null list is refused here, although `partners` inside a config may be null.
  for (const auto* refused : {"null", "{}", "[{\"host\": null}]", "[{\"id\": \"a\", \"id\": \"b\"}]"}) {
    EXPECT_FALSE(parse_partners_json(refused).has_value()) << refused;
  }
  EXPECT_TRUE(must(parse_partners_json("[]")).empty());
}

TEST(ConfigJson, WritesTextsWithOnlyTheNeededEscapes) {
  Config config;
  config.java_path = "a\nb\"c\\é/\x01\x7f\t";
  // The literal is split because a raw string cannot spell the byte 0x7f, which is written
  // unescaped, like `é` and `/`.
  EXPECT_THAT(write_config_json(config), HasSubstr(R"("javaPath": "a\nb\"c\\é/\u0001)"
                                                   "\x7f"
                                                   R"(\t",)"));
}

TEST(ConfigJson, WritesFloatsShortestWithTheirPoint) {
  const struct {
    double number;
    std::string_view text;
  } cases[] = {
      {1.0, "1.0"},
      {0.85, "0.85"},
      {0.00001, "0.00001"},
      {0.000001, "1e-6"},
      {1.5e-7, "1.5e-7"},
      {1e15, "1000000000000000.0"},
      {1e16, "1e+16"},
      {123.456, "123.456"},
      {-2.5, "-2.5"},
      {0.0, "0.0"},
      {1.7976931348623157e308, "1.7976931348623157e+308"},
  };
  for (const auto& [number, text] : cases) {
    EXPECT_EQ(settings_json_text(Json(number), JsonLayout::kCompact), text);
    // Reading the text back must give the identical double, so the short spelling loses no
    // precision.
    EXPECT_EQ(must(parse_json(text)).get<double>(), number) << text;
  }
  // JSON has no spelling for NaN.
  EXPECT_EQ(settings_json_text(Json(std::nan("")), JsonLayout::kCompact), "null");
  EXPECT_EQ(settings_json_text(json(R"({"a": [1, {}, []], "b": -3})"), JsonLayout::kCompact),
            R"({"a":[1,{},[]],"b":-3})");
}

TEST(ConfigJson, WritesAPresentNullThemeAndLeavesOutAnAbsentOne) {
  Config config;
  EXPECT_FALSE(json(write_config_json(config)).contains("theme"));
  config.theme = Json();
  const auto written = json(write_config_json(config));
  ASSERT_TRUE(written.contains("theme"));
  EXPECT_TRUE(written["theme"].is_null());
  // The null does not survive a reading: it comes back as an absent theme, and the next write
  // would leave the key out.
  EXPECT_FALSE(must(parse_config_json(write_config_json(config))).theme.has_value());
}

}  // namespace
}  // namespace mirn
