/*
 * Checks the local skin library: which pictures it accepts, how its index is written and repaired,
 * and how equipping, pruning and imports change it. A picture's SHA-1 digest is its id, so adding
 * the same bytes twice leads back to one entry. Some tests work on a SkinIndex in memory and save
 * it only when a later call has to read it from disk; others go through the skin_ functions, which
 * load and store the index themselves. load_skin_library(false) just reads, while true also runs
 * the imports.
 */
#include "accounts/skin_library.h"

#include <sqlite3.h>

#include "accounts/player_skins.h"
#include "accounts/sign_in_support.h"
#include "config/settings_store.h"
#include "core/paths.h"

namespace mirn {
namespace {

/// The bytes that the library looks at: signature, IHDR, width and height; the rest is filler of `size` bytes.
std::string png_bytes(std::uint32_t width, std::uint32_t height, std::size_t size = 64, char fill = 'x') {
  // The length is given because the text holds zero bytes: 8 bytes of signature, 4 of chunk length
  // and 4 of IHDR make 16.
  std::string bytes("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
  for (const auto value : {width, height}) {
    // PNG stores numbers with the highest byte first, so 64 becomes 00 00 00 40.
    for (int shift = 24; shift >= 0; shift -= 8) bytes += static_cast<char>((value >> shift) & 0xff);
  }
  // Never shorter than the 24 bytes written so far, so a small size cannot cut off the height.
  // Another fill character gives another digest and so a different skin.
  bytes.resize(std::max(size, bytes.size()), fill);
  return bytes;
}

std::string data_url(std::string_view bytes) { return "data:image/png;base64," + encode_base64(bytes); }

class SkinLibrary : public TempFolderTest {
 public:
  SkinLibrary() { forget_cached_accounts(); }
  ~SkinLibrary() override { forget_cached_accounts(); }

  static void sign_in(std::string uuid, std::string name) {
    must(set_active_account(Account{.uuid = std::move(uuid), .name = std::move(name), .access_token = "t"}));
  }

  static std::string add_file(std::string_view bytes, std::string name = "skin.png", std::string variant = "") {
    return text_at(must(skin_add_file(data_url(bytes), name, variant)), "id");
  }

  // Looks without importing, so that a check cannot add entries by itself.
  static Json items() { return member(must(load_skin_library(false)), "items"); }
};

TEST_F(SkinLibrary, ChecksImagesInTheOrderOfTheirFaults) {
  SkinIndex index;
  // The first picture is both too big and no PNG, and the size is what gets reported. 262,144
  // bytes (256 KiB) still pass. The 23-byte picture lacks the last byte of the height, and the
  // IDAT case has a good signature but the wrong first chunk.
  const struct {
    std::string bytes;
    std::string error;
  } cases[] = {
      {std::string(262'145, 'x'), "The skin file is too big"},
      {png_bytes(64, 64, 262'145), "The skin file is too big"},
      {png_bytes(64, 64).substr(0, 23), "That is not a PNG image"},
      {"GIF89a" + png_bytes(64, 64).substr(6), "That is not a PNG image"},
      {replace_all(png_bytes(64, 64), "IHDR", "IDAT"), "That is not a PNG image"},
      {png_bytes(128, 128), "A skin must be 64x64 pixels (this one is 128x128)"},
      {png_bytes(64, 16), "A skin must be 64x64 pixels (this one is 64x16)"},
      {png_bytes(64, 64, 262'144), ""},
      {png_bytes(64, 32), ""},
  };
  for (const auto& [bytes, error] : cases) {
    // Works on the index passed in; the picture file is written to disk, but the test never saves
    // this index.
    const auto stored = check_and_store_skin_png(index, bytes, "n", "classic", "file", "");
    EXPECT_EQ(stored ? "" : stored.error().text, error) << bytes.size() << " bytes";
  }
  // The last two cases alone were stored, and entries keep the order in which they were added.
  ASSERT_EQ(index.entries.size(), 2U);
  EXPECT_EQ(must(read_file(must(skin_file_path(index.entries[0].id)))), png_bytes(64, 64, 262'144));
}

TEST_F(SkinLibrary, WritesTheIndexInItsOwnFormAndFindsAnImageAgainByItsDigest) {
  const auto skin = png_bytes(64, 64);
  // Spaces around the name and both .png endings go, which leaves "Knight"; the variant is stored
  // in small letters.
  const auto id = add_file(skin, "  Knight.png.png ", "SLIM");
  EXPECT_EQ(id, digest_of(platform::DigestKind::kSha1, skin));
  EXPECT_EQ(add_file(skin, "Other.png", "classic"), id);  // Same picture: the first name and arms stay.
  EXPECT_EQ(text_at(element(items(), 0), "name"), "Knight");
  EXPECT_EQ(text_at(element(items(), 0), "variant"), "slim");

  // The time of adding is not known beforehand, so it is read back and put into the expected text.
  const auto added = integer_at(element(items(), 0), "added");
  // Fixes the file byte for byte: key order, two-space indents and no newline at the end.
  EXPECT_EQ(must(read_file(skin_library_dir() / "index.json")), fmt::format(R"({{
  "entries": [
    {{
      "id": "{}",
      "name": "Knight",
      "variant": "slim",
      "source": "file",
      "url": "",
      "added": {},
      "used": 0
    }}
  ],
  "pending": null,
  "current": [],
  "modrinth_mtime": 0
}})",
                                                                            id, added));

  // Nothing is left of ".png", so the name falls back to "Skin". "Cape.Png" keeps its ending, and
  // forty letters are cut to 32.
  const struct {
    std::string file;
    std::string name;
  } names[] = {{".png", "Skin"}, {"Cape.Png", "Cape.Png"}, {std::string(40, 'a') + ".PNG", std::string(32, 'a')}};
  for (std::size_t i = 0; i < std::size(names); ++i) {
    // A different filler for each round, since equal bytes would lead back to an existing entry
    // and its name.
    const auto other = add_file(png_bytes(64, 64, 64, static_cast<char>('a' + i)), names[i].file);
    // Held in a variable because the iterator found below points into it.
    const auto list = items();
    const auto found =
        std::ranges::find_if(as_list(list), [&](const Json& item) { return text_at(item, "id") == other; });
    ASSERT_NE(found, as_list(list).end());
    EXPECT_EQ(text_at(*found, "name"), names[i].name);
  }
  EXPECT_EQ(error_of(skin_add_file("data:image/png;base64,@@@", "x.png", "")), "The file could not be read");
  EXPECT_EQ(error_of(skin_rename(id, "   ")), "Enter a name");
  // Renaming cuts at 32 characters too.
  const auto renamed = must(skin_rename(id, std::string(40, 'b')));
  EXPECT_TRUE(std::ranges::any_of(as_list(member(renamed, "items")),
                                  [](const Json& item) { return text_at(item, "name") == std::string(32, 'b'); }));
}

TEST_F(SkinLibrary, AnAccountEntryTakesTheNameOfALaterAdditionOfTheSamePicture) {
  SkinIndex index;
  const auto skin = png_bytes(64, 64);
  const auto id = must(check_and_store_skin_png(index, skin, "Ada (account)", "classic", "account", "https://t/1"));
  // A skin that comes from an account counts as worn right away, unlike one added from a file,
  // whose "used" starts at 0.
  EXPECT_GT(index.entries[0].used, 0);
  must(check_and_store_skin_png(index, skin, "Again", "slim", "account", "https://t/2"));
  EXPECT_EQ(index.entries[0].name, "Ada (account)");
  // An addition by the user outranks the name taken from the account: name and source change,
  // while the address and the first variant stay.
  must(check_and_store_skin_png(index, skin, "My knight", "slim", "file", ""));
  EXPECT_EQ(index.entries[0].name, "My knight");
  EXPECT_EQ(index.entries[0].source, "file");
  EXPECT_EQ(index.entries[0].url, "https://t/1");
  EXPECT_EQ(index.entries[0].variant, "classic");
  EXPECT_EQ(index.entries[0].id, id);
}

TEST_F(SkinLibrary, ADamagedIndexIsMovedAsideAndAnUnreadableOneFailsTheChange) {
  const auto index_file = skin_library_dir() / "index.json";
  // The 1.5 is valid JSON but no whole number, and that is enough to make the index count as
  // damaged.
  must(write_file(index_file, R"({"entries":[{"id":"a","added":1.5}]})"));
  EXPECT_EQ(items(), Json::array());  // A plain look moves nothing.
  EXPECT_TRUE(is_file(index_file));
  // The first change moves the damaged file aside and starts a new index, so just the new skin is
  // listed.
  add_file(png_bytes(64, 64));
  EXPECT_EQ(items().size(), 1U);
  EXPECT_EQ(must(read_file(skin_library_dir() / "index.json.damaged")), R"({"entries":[{"id":"a","added":1.5}]})");

  // A folder in its place stands for a file that cannot be read right now: the change fails and loses nothing.
  must(platform::rename_replacing(index_file, skin_library_dir() / "kept.json"));
  must(create_directories(index_file));
  EXPECT_NE(error_of(skin_add_file(data_url(png_bytes(64, 32)), "b.png", "")), "(no error)");
  EXPECT_TRUE(is_directory(index_file));
}

TEST_F(SkinLibrary, EquipRecordsOnePendingChangeAndClearsTheProfilesSavedSkins) {
  const auto id = add_file(png_bytes(64, 64));
  // A pending change belongs to an account, so equipping is refused while nobody is signed in.
  EXPECT_EQ(error_of(skin_equip(id, "")), "Sign in with Microsoft to change your skin");
  sign_in("aa11", "Ada");
  // Ids have to match exactly; capitals or a missing digit do not find the entry.
  EXPECT_EQ(error_of(skin_equip(to_upper_ascii(id), "")), "unknown skin");
  EXPECT_EQ(error_of(skin_equip(id.substr(1), "")), "unknown skin");

  const auto saved = saved_skin_image_path("quarlix");
  // A skin saved for a profile is cleared by equipping. The profile is listed in the settings
  // first, like the files that are to go.
  must(write_file(saved, "png"));
  must(write_file(saved_skin_meta_path("quarlix"), R"({"player":"Kestrel"})"));
  lock_settings()->profiles = {Profile{.id = "quarlix"}};
  const auto view = must(skin_equip(id, "Slim"));
  EXPECT_EQ(member(view, "pending"), json(fmt::format(R"({{"id":"{}","variant":"slim"}})", id)));
  EXPECT_FALSE(path_exists(saved));

  // Another account sees no pending change, and its own equip replaces it.
  sign_in("bb22", "Bo");
  // The pending change is shown to the account it was made for. Ada sees it again after signing
  // back in.
  EXPECT_EQ(member(must(load_skin_library(false)), "pending"), nullptr);
  sign_in("aa11", "Ada");
  // Changing the arms of the waiting skin changes the pending entry as well, so the upload will
  // use the new variant.
  EXPECT_EQ(text_at(member(must(skin_set_variant(id, "classic")), "pending"), "variant"), "classic");
  // Removing the skin takes its pending change and its picture file along.
  EXPECT_EQ(member(must(skin_remove(id)), "pending"), nullptr);
  EXPECT_FALSE(path_exists(must(skin_file_path(id))));
}

TEST_F(SkinLibrary, EquippingTheWornSkinClearsThePendingChangeAndKeepsSavedSkins) {
  sign_in("aa11", "Ada");
  SkinIndex index;
  const auto worn =
      must(check_and_store_skin_png(index, png_bytes(64, 64), "Ada (account)", "", "account", "https://t/w"));
  const auto other = must(check_and_store_skin_png(index, png_bytes(64, 32), "Other", "", "file", ""));
  // The dashes and capitals of "AA-11" do not matter: it is the same account as "aa11". The
  // address leads to the entry added just above.
  set_current_skin(index, "AA-11", "https://t/w");
  index.pending = PendingSkin{"aa11", other, "classic", 1};
  // skin_equip reads the index from disk, so the one built here must be saved first.
  must(save_skin_index(index));
  must(write_file(saved_skin_meta_path("quarlix"), R"({"player":"Kestrel"})"));
  lock_settings()->profiles = {Profile{.id = "quarlix"}};

  // The account already wears this skin, so there is nothing to upload. The waiting change to the
  // other skin is dropped, and the saved profile skin stays, unlike after a real change.
  const auto view = must(skin_equip(worn, ""));
  EXPECT_EQ(member(view, "pending"), nullptr);
  EXPECT_EQ(text_at(view, "current"), worn);
  EXPECT_TRUE(path_exists(saved_skin_meta_path("quarlix")));
}

TEST_F(SkinLibrary, PruningDropsTheOldestSkinThatIsNotPending) {
  SkinIndex index;
  for (int i = 0; i < 120; ++i) {
    // Ids are forty-digit hex numbers and the times run from 1000 to 1119, so a lower number means
    // an older skin.
    index.entries.push_back({.id = fmt::format("{:040x}", i), .name = "s", .added = 1000 + i});
    must(write_file(must(skin_file_path(index.entries.back().id)), "x"));
  }
  index.entries[5].used = 5000;  // Recently worn, so no longer the oldest.
  index.pending = PendingSkin{"u", index.entries[0].id, "classic", 0};
  // The library holds 120 skins at most, and this is number 121. Entry 0 is the oldest but
  // pending, so entry 1 with time 1001 has to go, and entry 2 moves up into its place.
  must(check_and_store_skin_png(index, png_bytes(64, 64), "new", "", "file", ""));
  ASSERT_EQ(index.entries.size(), 120U);
  EXPECT_EQ(index.entries[0].id, fmt::format("{:040x}", 0));
  EXPECT_EQ(index.entries[1].id, fmt::format("{:040x}", 2));
  EXPECT_FALSE(path_exists(must(skin_file_path(fmt::format("{:040x}", 1)))));

  const auto listed = skin_library_list(index);
  // The list runs from the latest use or addition down: first the skin added just now, then entry
  // 5 with its 5000, ahead of 1119.
  EXPECT_EQ(text_at(element(member(listed, "items"), 1), "id"), fmt::format("{:040x}", 5));
}

// The other launcher keeps recent rows in its write-ahead log until it closes; the import must see them.
TEST_F(SkinLibrary, ImportsTheOtherLaunchersSkinsFromACopyOfItsDatabase) {
  const auto folder = base_dir() / "ModrinthApp";
  must(create_directories(folder));
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open((folder / "app.db").text().c_str(), &db), SQLITE_OK);
  const auto run = [&](const std::string& sql) {
    // An ASSERT inside a lambda leaves the lambda and not the test, so the lines after a failed
    // statement still run.
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  };
  run("PRAGMA journal_mode=WAL");
  run("CREATE TABLE custom_minecraft_skins (texture_key TEXT, variant TEXT, display_order INTEGER)");
  run("CREATE TABLE custom_minecraft_skin_textures (texture_key TEXT, texture BLOB)");
  // Moves the tables into app.db and empties the log. Rows added from here on are in the log
  // alone, so an import that copied just app.db would find tables without rows.
  run("PRAGMA wal_checkpoint(TRUNCATE)");
  const auto add = [&](const std::string& key, const std::string& bytes, const std::string& variant, int order) {
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO custom_minecraft_skin_textures VALUES (?, ?)", -1, &statement, nullptr);
    // SQLITE_TRANSIENT makes SQLite take its own copy of the bytes.
    sqlite3_bind_text(statement, 1, key.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_blob(statement, 2, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
    sqlite3_step(statement);
    sqlite3_finalize(statement);
    run(fmt::format("INSERT INTO custom_minecraft_skins VALUES ('{}', '{}', {})", key, variant, order));
  };
  add("b", png_bytes(64, 64, 64, 'b'), "CLASSIC", 2);
  add("a", png_bytes(64, 64, 64, 'a'), "SLIM", 1);
  add("a2", png_bytes(64, 64, 64, 'a'), "CLASSIC", 3);  // The same picture again.
  add("bad", "not a png", "SLIM", 0);
  // Taken while the connection is open, as closing the last one would fold the log into the
  // database and delete it.
  const auto before = must(read_file(folder / "app.db-wal"));
  ASSERT_FALSE(before.empty());

  const auto listed = as_list(member(must(load_skin_library(true)), "items"));
  // The import read a copy: the other launcher's log has not changed by a byte.
  EXPECT_EQ(must(read_file(folder / "app.db-wal")), before);
  sqlite3_close(db);
  ASSERT_EQ(listed.size(), 2U);
  std::vector<std::string> found;
  for (const auto& item : listed) found.push_back(text_at(item, "name") + " " + text_at(item, "variant"));
  // By display order the rows are bad, a, b and a2. The refused row still uses up number 1, so a
  // becomes skin 2 and b skin 3; a2 has the same bytes as a and adds nothing.
  EXPECT_THAT(found, testing::UnorderedElementsAre("Modrinth skin 2 slim", "Modrinth skin 3 classic"));
  // The time is noted after a successful import. In the next test the tables are missing and it
  // stays 0, which is what leads to another try.
  EXPECT_GT(peek_skin_index().modrinth_mtime, 0);
  // The temporary copy of the database has to be gone again.
  EXPECT_TRUE(std::ranges::none_of(entries_of(platform::temp_directory()), [](const platform::DirectoryEntry& entry) {
    return entry.name.starts_with("quarlix-modrinth-");
  }));
}

TEST_F(SkinLibrary, ADatabaseWithoutTheTablesIsTriedAgainNextTimeAndTheOtherImportsGoOn) {
  // An empty file is a valid SQLite database without tables, so opening works and the query is
  // what fails.
  must(write_file(base_dir() / "ModrinthApp" / "app.db", ""));
  lock_settings()->profiles = {Profile{.id = "quarlix"}};
  must(write_file(saved_skin_image_path("quarlix"), png_bytes(64, 64)));
  // The one item is the profile's saved skin, found although the import before it failed.
  EXPECT_EQ(member(must(load_skin_library(true)), "items").size(), 1U);
  EXPECT_EQ(peek_skin_index().modrinth_mtime, 0);
}

TEST_F(SkinLibrary, SavedProfileSkinsJoinTheLibraryUnderTheirPlayersName) {
  // One profile has a readable player name, one has damaged facts and falls back to "Saved skin",
  // and the third has no picture and adds nothing.
  lock_settings()->profiles = {Profile{.id = "quarlix"}, Profile{.id = "second"}, Profile{.id = "none"}};
  must(write_file(saved_skin_image_path("quarlix"), png_bytes(64, 64, 64, 'q')));
  must(write_file(saved_skin_meta_path("quarlix"), R"({"player":"Kestrel"})"));
  // The filler differs from the first picture's, or both would become one entry.
  must(write_file(saved_skin_image_path("second"), png_bytes(64, 64, 64, 's')));
  must(write_file(saved_skin_meta_path("second"), "{damaged"));
  std::vector<std::string> names;
  const auto view = must(load_skin_library(true));
  for (const auto& item : as_list(member(view, "items"))) {
    names.push_back(text_at(item, "name") + "/" + text_at(item, "source"));
  }
  EXPECT_THAT(names, testing::UnorderedElementsAre("Kestrel/profile", "Saved skin/profile"));
}

}  // namespace
}  // namespace mirn
