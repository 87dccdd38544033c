/*
 * Exercises the record of managed mods, the project lists of pack folders, the metadata and
 * entries read from jars, and the rows built for mod tables. The fixture gives a test a temporary
 * instance with an empty mods folder; the test writes its files there and reads them back through
 * the functions it checks. The managed record lies one level above the mods folder, so tests pass
 * the mods path but look for the file in the instance. Jars are real zip archives built from pairs
 * of entry name and text.
 */
#include "mods/mod_files.h"

#include "core/paths.h"
#include "platform/files.h"
#include "support/support.h"
#include "support/zip_fixture.h"

namespace mirn {
namespace {

class ModFilesTest : public TempFolderTest {
 protected:
  // Declared ahead of mods, whose initialiser reads it: members are built in order of declaration,
  // after the base that supplies folder.
  Path instance = folder / "instance";
  Path mods = instance / "mods";

  ModFilesTest() { must(create_directories(mods)); }

  Path jar(std::string_view name, const std::vector<std::pair<std::string, std::string>>& entries) {
    const auto path = must(mods.child(name));
    must(write_file(path, zip_of(entries)));
    return path;
  }

  // The jar holds nothing but fabric.mod.json, so what is read from it can come from no other
  // entry.
  Path mod_jar(std::string_view name, const Json& metadata) {
    return jar(name, {{"fabric.mod.json", to_json_text(metadata)}});
  }
};

TEST_F(ModFilesTest, ManagedModsMoveUpFromTheOldPlaceAsTheyAre) {
  const auto up = instance / ".quarlix-launcher-mods.json";
  const auto old = mods / ".quarlix-launcher-mods.json";
  EXPECT_TRUE(read_managed_mods(mods).empty());
  EXPECT_FALSE(path_exists(up)) << "reading creates nothing";

  must(write_file(old, R"({"sodium": "sodium.jar"})"));
  // The read itself does the move: it returns the old records and leaves the same bytes at the
  // upper path.
  EXPECT_EQ(read_managed_mods(mods), (ManagedMods{{"sodium", "sodium.jar"}}));
  EXPECT_EQ(must(read_file(up)), R"({"sodium": "sodium.jar"})");
  EXPECT_FALSE(path_exists(old));

  // Invalid bytes move up too; with both files the upper one counts and the lower one stays.
  std::ignore = platform::remove_file(up);
  // The upper file was removed first, because it would win over this one and the broken text would
  // not be read.
  must(write_file(old, "{not json"));
  EXPECT_TRUE(read_managed_mods(mods).empty());
  EXPECT_EQ(must(read_file(up)), "{not json");
  must(write_file(old, R"({"lithium": "lithium.jar"})"));
  must(write_file(up, R"({"sodium": "s.jar"})"));
  EXPECT_EQ(read_managed_mods(mods), (ManagedMods{{"sodium", "s.jar"}}));
  EXPECT_TRUE(path_exists(old));
}

TEST_F(ModFilesTest, ManagedModsAreWrittenSortedAndPretty) {
  write_managed_mods(mods, {{"sodium", "sodium.jar"}, {"fabric-api", "fabric-api.jar"}});
  EXPECT_EQ(must(read_file(instance / ".quarlix-launcher-mods.json")),
            "{\n  \"fabric-api\": \"fabric-api.jar\",\n  \"sodium\": \"sodium.jar\"\n}");
  // An empty record is still written, as {}, and the file is not deleted.
  write_managed_mods(mods, {});
  EXPECT_EQ(must(read_file(instance / ".quarlix-launcher-mods.json")), "{}");
}

TEST_F(ModFilesTest, ManagedModsKeepOnlyBareFileNames) {
  // A pack could plant this file, and the next sync deletes the jars that it names.
  must(write_file(instance / ".quarlix-launcher-mods.json",
                  R"({"a": "../../config.json", "b": "C:x.jar", "c": "sub\\x.jar", "d": "con", "e": "ok.jar"})"));
  // Four of five values drop out: a climbs with .., b has a drive prefix, c holds a backslash and
  // d is a device name on Windows. Entries are judged one by one, so e stays.
  EXPECT_EQ(read_managed_mods(mods), (ManagedMods{{"e", "ok.jar"}}));
  // A value of the wrong type costs more than a bad name: the 1 for b discards the whole record,
  // including the good x.jar.
  must(write_file(instance / ".quarlix-launcher-mods.json", R"({"a": "x.jar", "b": 1})"));
  EXPECT_TRUE(read_managed_mods(mods).empty()) << "values that are not all strings";
}

TEST_F(ModFilesTest, FolderProjectsListOnlyFilesThatAreThere) {
  const auto packs = instance / "shaderpacks";
  must(create_directories(packs));
  write_project_files(packs, {{"gone", "gone.zip"}, {"here", "here.zip"}, {"evil", "../here.zip"}});
  must(write_file(packs / "here.zip", ""));
  // Makes ../here.zip name a file that exists, so evil is left out for its path and not for want
  // of a file.
  must(write_file(instance / "here.zip", ""));
  EXPECT_EQ(read_folder_projects(instance, "shaderpacks"), std::vector<std::string>{"here"});
}

TEST_F(ModFilesTest, MetadataPrefersFabricAndCutsTheDescription) {
  const auto both =
      jar("both.jar", {{"quilt.mod.json", R"({"id": "quilt"})"}, {"fabric.mod.json", R"({"id": "fab"})"}});
  // The Quilt file comes first in the archive, so the choice does not follow the order of entries.
  EXPECT_EQ(read_mod_metadata(both).id, "fab");

  // One byte over the limit: 301 bytes become 300 and an ellipsis, while exactly 300 stay as they
  // are.
  const std::string long_text(301, 'a');
  EXPECT_EQ(read_mod_metadata(mod_jar("long.jar", {{"description", long_text}})).description,
            std::string(300, 'a') + "\u2026");
  EXPECT_EQ(read_mod_metadata(mod_jar("exact.jar", {{"description", std::string(300, 'a')}})).description,
            std::string(300, 'a'));
  // Byte 300 falls inside "é", which is cut whole.
  const auto cut = read_mod_metadata(mod_jar("utf8.jar", {{"description", std::string(299, 'a') + "\u00e9b"}}));
  EXPECT_EQ(cut.description, std::string(299, 'a') + "\u2026");

  // A number as id reads as empty text and does not spoil the name and version beside it.
  const auto typed = read_mod_metadata(mod_jar("typed.jar", {{"id", 5}, {"name", "N"}, {"version", "1.2"}}));
  EXPECT_EQ(typed, (ModMetadata{"", "N", "1.2", "", ""}));
  EXPECT_EQ(read_mod_metadata(jar("plain.jar", {{"a.class", ""}})), ModMetadata{});
  must(write_file(mods / "broken.jar", "no zip"));
  EXPECT_EQ(read_mod_metadata(mods / "broken.jar"), ModMetadata{});
  // The padding alone fills 1 << 20 bytes and pushes the closing quote and brace past the limit.
  // The id stands at the front and is lost all the same.
  must(write_file(mods / "huge.jar",
                  zip_of({{"fabric.mod.json", R"({"id": "x", "pad": ")" + std::string(1 << 20, ' ') + "\"}"}})));
  EXPECT_EQ(read_mod_metadata(mods / "huge.jar").id, "") << "cut at 1 MiB, so no JSON";
}

TEST_F(ModFilesTest, IconIsTheLargestUpTo128OrTheFirst) {
  // The second case gives c, the image for 256, although 64 lies within the limit. A size whose
  // value is not text is passed over, a bare string is taken as it is, and an array gives no icon.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {R"({"64": "a", "128": "b", "256": "c"})", "b"},
      {R"({"256": "c", "64": "a"})", "c"},
      {R"({"16": 1, "32": "b"})", "b"},
      {R"({"128x128": "big", "16": "small"})", "big"},
      {R"("icon.png")", "icon.png"},
      {R"([1])", ""},
  };
  int n = 0;
  for (const auto& [icon, chosen] : cases) {
    const auto path = mod_jar(fmt::format("icon{}.jar", n++), {{"icon", json(icon)}});
    EXPECT_EQ(read_mod_metadata(path).icon, chosen) << icon;
  }
}

TEST_F(ModFilesTest, TouchedJarIsReadAgain) {
  const auto path = mod_jar("x.jar", {{"id", "first"}});
  EXPECT_EQ(read_mod_metadata(path).id, "first");
  // The pad makes this jar longer than the first, so the two differ in size even if both are
  // written within one tick of the file clock.
  must(write_file(path, zip_of({{"fabric.mod.json", R"({"id": "second", "pad": "xxxx"})"}})));
  EXPECT_EQ(read_mod_metadata(path).id, "second");
}

TEST_F(ModFilesTest, JarEntryIsCutAtItsLimit) {
  const auto path = jar("e.jar", {{"b.txt", "bbbb"}, {"a.txt", "aaaaaa"}});
  // The order of the names asked for decides, not that of the archive, where b.txt comes first.
  // The six bytes of a.txt are cut to four without an error.
  EXPECT_EQ(read_jar_entry(path, {"missing", "a.txt", "b.txt"}, 4), "aaaa");
  EXPECT_EQ(read_jar_entry(path, {"missing"}, 4), std::nullopt);
  EXPECT_EQ(read_jar_entry(mods / "none.jar", {"a.txt"}, 4), std::nullopt);
}

TEST_F(ModFilesTest, PendingRowsAndTables) {
  std::set<std::string> seen;
  Json::array_t rows;
  pending_mod_row(seen, "dynamic-fps", true, rows);
  pending_mod_row(seen, "other-mod", false, rows);
  // The set carries slugs from call to call, so this repeat of dynamic-fps adds no row and two
  // remain.
  pending_mod_row(seen, "dynamic-fps", false, rows);
  ASSERT_EQ(rows.size(), 2);
  EXPECT_EQ(to_json_text(rows[0]),
            R"({"file":"","slug":"dynamic-fps","id":"","name":"Dynamic FPS","version":"","description":"",)"
            R"("enabled":true,"locked":false,"managed":true,"pending":true,"icon":false,"size":0})");
  // A slug without a title of its own is shown as it is, unlike dynamic-fps above.
  EXPECT_EQ(text_at(rows[1], "name"), "other-mod");
  EXPECT_FALSE(flag_at(rows[1], "pending"));

  EXPECT_TRUE(is_recommended_mod("modmenu"));
  EXPECT_FALSE(is_required_mod("Fabric-API"));
  EXPECT_TRUE(is_required_mod("quarlix-client"));
  EXPECT_EQ(mod_id_for_slug("ferrite-core"), "ferritecore");
  // Adding first takes out both old entries and then appends one at the end; with false the item
  // is only taken out.
  EXPECT_EQ(list_with_item({"a", "b", "a", "c"}, "a", true), (std::vector<std::string>{"b", "c", "a"}));
  EXPECT_EQ(list_with_item({"a", "b", "a"}, "a", false), std::vector<std::string>{"b"});
}

}  // namespace
}  // namespace mirn
