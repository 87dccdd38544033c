/*
 * Checks which problems are reported for the jars in a Fabric profile's mods folder. mod_jar
 * builds jars in memory, add puts them into the folder, and summary() turns each reported problem
 * into a short line, so that a test can compare the whole list with its order. The version rules
 * are first tested on their own through version_matches; the other tests rely on them.
 */
#include "mods/mod_check.h"

#include "config/builtin.h"
#include "config/settings_changes.h"
#include "config/settings_store.h"
#include "core/paths.h"
#include "support/support.h"
#include "support/zip_fixture.h"

namespace mirn {
namespace {

std::string metadata(const Json& value) { return to_json_text(value); }

/// A jar whose `fabric.mod.json` is `value`, with these nested jars under META-INF/jars.
std::string mod_jar(const Json& value, const std::vector<std::pair<std::string, std::string>>& nested = {}) {
  // A copy, because the nested jars still have to be listed in it.
  auto meta = value;
  std::vector<std::pair<std::string, std::string>> entries;
  for (const auto& [name, bytes] : nested) {
    // Each nested jar is both named in the metadata and stored under the same path in the zip. The
    // list is created by the first push_back, so a jar without nested ones has no "jars" key.
    meta["jars"].push_back({{"file", "META-INF/jars/" + name}});
    entries.emplace_back("META-INF/jars/" + name, bytes);
  }
  entries.emplace_back("fabric.mod.json", metadata(meta));
  return zip_of(entries);
}

class ModCheckTest : public TempFolderTest {
 protected:
  ModCheckTest() {
    auto config = default_config();
    auto profile = default_profile();
    profile.id = "pack";
    // The tests measure "minecraft" and "fabricloader" dependencies against this version and the
    // loader version below.
    profile.mc_version = "1.21.11";
    profile.loader = "fabric";
    profile.loader_version = "0.17.2";
    config.profiles = {profile};
    must(replace_config(std::move(config)));
    must(create_directories(mods));
  }

  void add(std::string_view name, const std::string& bytes) { must(write_file(must(mods.child(name)), bytes)); }

  // Reads the folder anew on each call, so jars added in between are seen.
  Json check() { return must(check_profile_mods("pack")); }

  /// Each problem as "file kind dep|other".
  std::vector<std::string> summary() {
    std::vector<std::string> lines;
    for (const auto& problem : check()) {
      // Problems that point to a second jar carry "other"; the rest name the mod concerned in
      // "dep".
      const auto& detail = problem.contains("other") ? problem["other"] : problem["dep"];
      lines.push_back(fmt::format("{} {} {}", text_at(problem, "file"), text_at(problem, "kind"), as_text(detail)));
    }
    return lines;
  }

  // Set before the constructor's body runs, which already creates this folder.
  Path mods = instance_dir("pack") / "mods";
};

TEST(ModVersions, MatchPredicatesAsFabricDoes) {
  // Parts within one text must all hold, while one matching text of the list is enough. ^1.2.3
  // allows 1.9.0 but not 2.0.0, and ~1.2.3 allows 1.2.9 but not 1.3.0. An equality check ignores
  // the pre-release, so alpha passes =1.0.0-beta. If nothing matches and some text cannot be read,
  // the answer is undecided, as with ">=one" beside "2". An empty list matches nothing.
  const std::tuple<std::string_view, std::vector<std::string>, Match> cases[] = {
      {"1.20.6", {">=1.20 <1.21"}, Match::kYes},
      {"1.21", {">=1.20 <1.21"}, Match::kNo},
      {"1.9.0", {"^1.2.3"}, Match::kYes},
      {"2.0.0", {"^1.2.3"}, Match::kNo},
      {"1.2.9", {"~1.2.3"}, Match::kYes},
      {"1.3.0", {"~1.2.3"}, Match::kNo},
      {"1.21.11", {"~1.21"}, Match::kYes},
      {"1.20.1", {"~1.21"}, Match::kNo},
      {"1.21.0", {"1.21"}, Match::kYes},
      {"1.0.0-beta.2", {"<1.0.0"}, Match::kYes},
      {"1.0.0-alpha", {"=1.0.0-beta"}, Match::kYes},
      {"1.21.4", {"1.20.x", "1.21.x"}, Match::kYes},
      {"1.22", {"1.20.x", "1.21.x"}, Match::kNo},
      {"1.20.6", {">=1.20.x"}, Match::kYes},
      {"0.5.3+mc1.20.1", {">=0.5"}, Match::kYes},
      {"mc1.20-0.5", {">=1"}, Match::kUndecided},
      {"1.0", {">=one"}, Match::kUndecided},
      {"1.0", {">="}, Match::kUndecided},
      {"1.0", {">=one", "2"}, Match::kUndecided},
      {"1.0", {"*"}, Match::kYes},
      {"1.0", {" "}, Match::kYes},
      {"1.0", {}, Match::kNo},
      {"99999999999999999999", {"*"}, Match::kYes},
  };
  for (const auto& [installed, predicates, expected] : cases) {
    EXPECT_EQ(version_matches(installed, predicates), expected) << installed << " " << join(predicates, " | ");
  }
  // Twenty nines do not fit into 64 bits, so there is no parsed version; "*" above still accepts
  // the text, as it needs none.
  EXPECT_EQ(parse_mod_version("99999999999999999999"), std::nullopt);
  EXPECT_EQ(parse_mod_version(""), std::nullopt);
}

TEST_F(ModCheckTest, FindsDuplicatesMissingVersionsAndBreaks) {
  add("a.jar", mod_jar({{"id", "sodium"},
                        {"name", "Sodium"},
                        {"version", "0.6.0"},
                        {"depends", {{"minecraft", "~1.20"}, {"java", ">=99"}, {"fabricloader", ">=0.18"}}}}));
  add("b.jar", mod_jar({{"id", "sodium"}, {"version", "0.6.0"}}));
  // The ending counts in capitals too. Both copies are reported against a.jar, the first in sorted
  // order.
  add("c.JAR", mod_jar({{"id", "sodium"}, {"version", "0.6.0"}}));
  // Several entries here must stay silent: the missing mixinextras, a "breaks" on the mod itself
  // and one on optifine, which is not installed. The same goes for "java" in a.jar.
  add("d.jar", mod_jar({{"id", "needy"},
                        {"version", "1"},
                        {"depends", {{"fabric-api", "*"}, {"mixinextras", "*"}, {"lib", Json::array()}}},
                        {"breaks", {{"needy", "*"}, {"sodium", ">=0.5"}, {"optifine", "*"}}}}));
  add("e.jar", mod_jar({{"id", "lib"}, {"version", "2.0"}}));
  // A disabled jar does not count as installed, so needy still misses fabric-api.
  add("off.jar.disabled", mod_jar({{"id", "fabric-api"}, {"version", "1"}}));

  // Duplicates come first, then the other problems jar by jar.
  EXPECT_THAT(summary(), testing::ElementsAre("b.jar duplicate a.jar", "c.JAR duplicate a.jar",
                                              "a.jar version minecraft", "a.jar version fabricloader",
                                              "d.jar missing fabric-api", "d.jar version lib", "d.jar breaks sodium"));
  const auto problems = check();
  // b.jar gives no name, so its id stands in the text; a.jar further down appears as "Sodium".
  EXPECT_EQ(text_at(problems[0], "text"), "sodium is installed twice (also as a.jar) - Fabric will not start");
  EXPECT_EQ(to_json_text(problems[2]),
            R"({"file":"a.jar","mod":"Sodium","kind":"version","dep":"minecraft","need":"~1.20","have":"1.21.11",)"
            R"x("text":"Sodium needs Minecraft ~1.20 (this profile is 1.21.11)"})x");
  EXPECT_EQ(text_at(problems[3], "text"), "Sodium needs Fabric Loader >=0.18 (installed: 0.17.2)");
  EXPECT_EQ(text_at(problems[4], "text"), R"(needy needs the mod "fabric-api", which is not installed)");
  EXPECT_EQ(text_at(problems[5], "need"), "") << "an empty list accepts nothing";
  EXPECT_EQ(text_at(problems[6], "text"), "needy does not work together with sodium 0.6.0");
}

TEST_F(ModCheckTest, NestedAndProvidedModsCountDownToTheThirdLevel) {
  const auto level = [](std::string_view id, const std::vector<std::pair<std::string, std::string>>& nested = {}) {
    return mod_jar({{"id", id}, {"version", "1.0"}}, nested);
  };
  // deep.jar holds two, which holds three, which holds four: levels one to three. five sits on the
  // fourth level and is not counted.
  const auto deep = level(
      "one",
      {{"two.jar",
        level("two", {{"three.jar", level("three", {{"four.jar", level("four", {{"five.jar", level("five")}})}})}})}});
  add("deep.jar", deep);
  // A provided id takes the version of the jar that provides it, so fabric-api counts as 3 and
  // satisfies ">=3".
  add("api.jar", mod_jar({{"id", "api-holder"}, {"version", "3"}, {"provides", {"fabric-api"}}}));
  add("user.jar",
      mod_jar({{"id", "user"},
               {"depends", {{"two", "1.0"}, {"three", "*"}, {"four", "*"}, {"five", "*"}, {"fabric-api", ">=3"}}}}));
  EXPECT_THAT(summary(), testing::ElementsAre("user.jar missing five"));
}

TEST_F(ModCheckTest, FirstSortedJarGivesTheVersionAndOddJarsTakeNoPart) {
  // Added first but sorted second: a.jar's lib 2.0 decides and satisfies ">=2", where the 1.0
  // provided here would not.
  add("b.jar", mod_jar({{"id", "x-api"}, {"version", "1.0"}, {"provides", {"lib"}}}));
  add("a.jar", mod_jar({{"id", "lib"}, {"version", "2.0"}}));
  add("c.jar", mod_jar({{"id", "c"}, {"depends", {{"lib", ">=2"}}}}));
  add("broken.jar", "no zip");
  add("quilt.jar", zip_of({{"quilt.mod.json", R"({"id": "q"})"}}));
  // The padding alone is 1 MiB, so the metadata is larger than that and the jar is passed over,
  // like the damaged zip, the Quilt jar and the folder named like a jar.
  add("huge.jar", zip_of({{"fabric.mod.json", R"({"id": "sodium", "x": ")" + std::string(1 << 20, 'x') + "\"}"}}));
  must(create_directories(mods / "folder.jar"));
  EXPECT_TRUE(summary().empty());

  // Forge profiles and unknown ones.
  {
    auto settings = lock_settings();
    settings->profiles[0].loader = "Forge";
    // Saved while the lock is held; the block ends before the next check so that the lock is free
    // again.
    must(save_config(*settings));
  }
  // The missing dependency would be reported in a Fabric profile, so the empty result comes from
  // the changed loader.
  add("d.jar", mod_jar({{"id", "d"}, {"depends", {{"nothing-here", "*"}}}}));
  EXPECT_TRUE(check().empty());
  EXPECT_EQ(error_of(check_profile_mods("nobody")), "profile not found");
}

}  // namespace
}  // namespace mirn
