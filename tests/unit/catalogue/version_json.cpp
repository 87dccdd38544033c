/*
 * Pins down how strictly a version JSON is read. Objects such as a library refuse a wrong type or
 * a repeated key, while maps such as natives let the later value win, and null is accepted for
 * some fields and refused for others. Errors are compared by a fragment, so the tests hold the
 * wording of the reason but not where it stands in the message. The last test reads real version
 * files and is skipped without the test data.
 */
#include "catalogue/version_json.h"

#include "support/support.h"

namespace mirn {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

TEST(VersionJson, AnEmptyObjectReadsAsNothing) {
  // Blanks and line ends around the object are allowed; other text after it is refused, as "{} x"
  // below.
  const auto version = must(parse_version_json_text(" {}\r\n\t"));
  EXPECT_EQ(version.id, "");
  EXPECT_EQ(version.inherits_from, "");
  EXPECT_TRUE(version.arguments.game.empty());
  EXPECT_TRUE(version.libraries.empty());
  EXPECT_FALSE(version.asset_index);
  EXPECT_FALSE(version.downloads);
  EXPECT_FALSE(version.java_version);
}

TEST(VersionJson, ReadsArgumentEntriesOfEveryShape) {
  const auto version = must(parse_version_json_text(R"({"arguments": {"game": [
      "A",
      {"value": ["B", 3, "C"], "rules": [{"action": "allow", "os": {"name": "windows", "arch": "x86", "version": "^10"}}]},
      {"rules": []},
      {"value": 7},
      {"value": "first", "value": "second"}
    ], "jvm": null}})"));
  const auto& game = version.arguments.game;
  // Each entry keeps its place even when it yields no value, as {"rules": []} and {"value": 7} do,
  // so the indexes below match the input.
  ASSERT_EQ(game.size(), 5);
  EXPECT_THAT(game[0].values, ElementsAre("A"));
  EXPECT_TRUE(game[0].rules.empty());
  EXPECT_THAT(game[1].values, ElementsAre("B", "C"));
  ASSERT_EQ(game[1].rules.size(), 1);
  EXPECT_EQ(game[1].rules[0].os->name, "windows");
  EXPECT_EQ(game[1].rules[0].os->arch, "x86");
  EXPECT_TRUE(game[2].values.empty());
  EXPECT_TRUE(game[3].values.empty());
  // An argument entry lets the later of two equal keys win, unlike a library, where a second
  // "name" is an error.
  EXPECT_THAT(game[4].values, ElementsAre("second"));
  EXPECT_TRUE(version.arguments.jvm.empty());
}

TEST(VersionJson, NullGivesEmptyOrAbsentWhereTheFormatAllowsIt) {
  const auto version = must(parse_version_json_text(
      R"({"libraries": null, "downloads": null, "assetIndex": null, "javaVersion": null, "inheritsFrom": "1.21.4"})"));
  EXPECT_TRUE(version.libraries.empty());
  // A null in inheritsFrom, arguments or natives is an error instead, as the next test shows.
  EXPECT_FALSE(version.downloads || version.asset_index || version.java_version);
  EXPECT_EQ(version.inherits_from, "1.21.4");
}

TEST(VersionJson, RefusesWrongTypesRepeatedKeysAndTrailingText) {
  // Null rules are refused in an argument entry, yet in a library they read as an empty list.
  // Sizes must be whole and not negative: -1 and 1.5 give the same error.
  const struct {
    std::string_view text;
    std::string_view error;
  } cases[] = {
      {R"({"inheritsFrom": null})", "expected a string"},
      {R"({"arguments": null})", "expected struct Arguments"},
      {R"({"arguments": {"game": [5]}})", "bad argument"},
      {R"({"arguments": {"jvm": [null]}})", "bad argument"},
      {R"({"arguments": {"game": [{"value": "a", "rules": null}]}})", "expected a list of struct Rule"},
      {R"({"arguments": {"game": [], "game": []}})", "duplicate field `game`"},
      {R"({"libraries": [{"name": "a", "name": "b"}]})", "duplicate field `name`"},
      {R"({"libraries": [{"size": -1}]})", "expected an integer"},
      {R"({"libraries": [{"size": 1.5}]})", "expected an integer"},
      {R"({"libraries": [{"natives": null}]})", "expected a map"},
      {R"({"libraries": [{"downloads": {"classifiers": {"x": null}}}]})", "expected struct Artifact"},
      {R"({"libraries": [7]})", "expected struct Library"},
      {R"({"javaVersion": {"majorVersion": "21"}})", "expected an integer"},
      {R"({"downloads": {"client": 1}})", "expected struct Artifact"},
      {R"({"assetIndex": {"id": 17}})", "expected a string"},
      {R"({"libraries": [{"rules": [{"os": "windows"}]}]})", "expected struct RuleOs"},
      {R"([])", "expected struct VersionJson"},
      {R"({} x)", "invalid JSON"},
      {"\xEF\xBB\xBF{}", "byte-order mark"},
  };
  for (const auto& [text, error] : cases) {
    EXPECT_THAT(error_of(parse_version_json_text(text)), HasSubstr(error)) << text;
  }
}

TEST(VersionJson, RepeatedKeysInsideMapsKeepTheLaterValue) {
  const auto version =
      must(parse_version_json_text(R"({"libraries": [{"rules": null, "natives": {"windows": "a", "windows": "b"}}]})"));
  ASSERT_EQ(version.libraries.size(), 1);
  EXPECT_TRUE(version.libraries[0].rules.empty());
  EXPECT_EQ(version.libraries[0].natives.at("windows"), "b");
}

class VersionFile : public TempFolderTest {};

TEST_F(VersionFile, NamesThePathOnlyWhenTheContentIsWrong) {
  const auto missing = folder / "missing.json";
  // A file that cannot be opened gives the system's error without its path; once it has been read,
  // the path goes in front of the reason, since the content is what is wrong.
  EXPECT_THAT(error_of(parse_version_json(missing)),
              testing::AllOf(HasSubstr("(os error "), testing::Not(HasSubstr("missing.json"))));
  const auto broken = folder / "broken.json";
  must(write_file(broken, "{\"id\": "));
  EXPECT_THAT(error_of(parse_version_json(broken)), testing::StartsWith(broken.text() + ": "));
}

TEST(VersionJson, ReadsEveryRealVersionFile) {
  const auto data = test_data_dir();
  if (!data) GTEST_SKIP() << "no QUARLIX_TEST_DATA";
  const auto files = entries_of(*data / "mojang" / "versions");
  // A wrong or nearly empty folder would otherwise pass, because the loop would have little to
  // check.
  ASSERT_GE(files.size(), 30);
  for (const auto& file : files) {
    const auto version = parse_version_json(file.path);
    ASSERT_TRUE(version) << version.error().text;
    EXPECT_EQ(version->id + ".json", file.name);
    EXPECT_FALSE(version->main_class.empty()) << file.name;
    EXPECT_TRUE(version->asset_index && !version->asset_index->sha1.empty()) << file.name;
    EXPECT_TRUE(version->downloads && version->downloads->client) << file.name;
    // The two flags must differ: a version has either the list of game arguments or the single
    // text in minecraft_arguments, and not both or neither.
    EXPECT_NE(version->arguments.game.empty(), version->minecraft_arguments.empty()) << file.name;
  }
}

}  // namespace
}  // namespace mirn
