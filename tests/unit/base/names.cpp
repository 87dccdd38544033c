/*
 * Pins down which file names and relative paths are accepted, and how JSON text is parsed and its
 * errors are placed. A check gives a value or an error, and the tests compare the error's wording,
 * so rewording a message breaks them.
 */
#include "base/names.h"

#include "base/path.h"
#include "support/support.h"

namespace mirn {
namespace {

TEST(Names, FileNamesRefuseWhatCouldLeaveOrNameADevice) {
  for (const auto* name : {"1.14 Pre-Release 1", "fabric-loader-0.16.9-1.21.4", "Über.jar", ".hidden", "con-x"}) {
    EXPECT_TRUE(FileName::check(name)) << name;
  }
  for (const auto* name : {"", ".", "..", "a/b", "a\\b", "C:x.jar", "con", "CON.txt", "nul ", "com1.jar", "lpt²",
                           "conin$", "name.", "name ", "a*b", "a?b", "a|b", "tab\there"}) {
    EXPECT_EQ(error_of(FileName::check(name)), fmt::format("unsafe file name \"{}\"", name)) << name;
  }
}

TEST(Names, RelativePathsStayBelowTheFolderTheyAreJoinedTo) {
  const std::pair<const char*, const char*> kept[] = {
      {"net/fabricmc/loader.jar", "net/fabricmc/loader.jar"},
      {"a\\b\\c", "a/b/c"},
      {"./a//b/", "a/b"},
  };
  for (const auto& [text, normal] : kept) EXPECT_EQ(must(RelativePath::check(text)).text(), normal) << text;
  // A path that climbs is refused even where it would end inside the folder: "a/.." comes back to
  // its start and still fails.
  for (const auto* text : {"", "/", "/etc/passwd", "\\x", "a/../../b", "..", "a/..", "C:/x", "a/con/b", "a/b."}) {
    EXPECT_THAT(error_of(RelativePath::check(text)), testing::StartsWith("unsafe path")) << text;
  }
  const Path folder("base");
  EXPECT_EQ((folder / must(RelativePath::check("x/y"))).name(), "y");
  EXPECT_FALSE(folder.descendant("../x"));
  EXPECT_FALSE(folder.child("x/y"));
}

TEST(Json, KeepsOrderNumbersAndDuplicatesAndSaysWhereItBroke) {
  const auto value = json(R"({"b": 1, "a": 2.0, "c": 3})");
  EXPECT_EQ(value.begin().key(), "b");
  EXPECT_TRUE(value["b"].is_number_integer());
  EXPECT_TRUE(value["a"].is_number_float());

  // With kKeep both members stay, so the size is 2. The default keeps one member, in the first
  // one's place with the last one's value.
  const auto repeated = must(parse_json(R"({"k": 1, "k": 2})", DuplicateKeys::kKeep));
  EXPECT_EQ(repeated.size(), 2) << "record readers must see the repeat";
  EXPECT_EQ(must(parse_json(R"({"k": 1, "x": 0, "k": 2})")).dump(), R"({"k":2,"x":0})");

  // Lines and columns count from one: the stray bracket follows two blanks, "b" in quotes, a colon
  // and a blank, so it stands in column 8.
  EXPECT_EQ(error_of(parse_json("{\n  \"a\": 1,\n  \"b\": ]\n}")), "invalid JSON at line 3 column 8");
  EXPECT_EQ(error_of(parse_json("{} {}")), "invalid JSON at line 1 column 4");
  EXPECT_EQ(error_of(parse_json(std::string("{}\0", 3))), "invalid JSON: a zero byte at offset 2");
  // 128 levels are the last depth that parses; 129 is the first refused.
  EXPECT_TRUE(parse_json(std::string(128, '[') + std::string(128, ']')));
  EXPECT_EQ(error_of(parse_json(std::string(129, '[') + std::string(129, ']'))), "JSON nested deeper than 128 levels");
}

}  // namespace
}  // namespace mirn
