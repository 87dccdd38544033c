/*
 * Builds version folders, game jars and mod jars in a temporary folder and checks how an emoji
 * request ends in a picture. The name is looked up in the item table, the jar is chosen from the
 * version folders or the mods folder, the entry is read from it, and game pictures are kept under
 * the data folder's cache. Because a cached picture is served without its jar, the tests remove
 * jar and cache separately to tell the two sources apart.
 */
#include "server/game_textures.h"

#include "core/paths.h"
#include "mods/mod_files.h"
#include "server/emoji_route.h"
#include "server/item_pictures.h"
#include "server/ui_request.h"
#include "support/support.h"
#include "support/zip_fixture.h"

namespace mirn {
namespace {

// The size a jar must exceed to count as a whole client: 5 * 1024 * 1024 bytes, with equality
// still too small.
constexpr std::size_t kFiveMiB = 5'242'880;

// Bytes that deflate cannot shrink, so that an archive reaches the size of a whole client.
std::string noise(std::size_t size) {
  std::string bytes(size, '\0');
  // The generator is a xorshift, so the seed must not be zero: zero would stay zero and give bytes
  // that compress to almost nothing. A constant seed makes each run build the same archive.
  std::uint32_t state = 2463534242U;
  for (auto& byte : bytes) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    byte = static_cast<char>(state);
  }
  return bytes;
}

class GameTextures : public TempFolderTest {
 protected:
  // The second place searched for clients; for the same version, a jar under versions_dir() comes
  // before one here.
  Path official() const { return base_dir() / ".minecraft" / "versions"; }

  // Writes filler instead of an archive. That is enough for the tests of the search, which goes by
  // folder, file name and size and accepts these files without reading them as zip.
  Path put(const Path& versions, std::string_view version, std::string_view jar, std::size_t size) const {
    const auto path = must(must(versions.child(version)).child(jar));
    must(write_file(path, std::string(size, 'j')));
    return path;
  }

  // Writes a real archive that passes the size check: the noise alone is 5 MiB plus 1024 bytes,
  // and it does not shrink when packed. The entries are taken by value because the padding is
  // appended to them. A second call replaces the jar at the same path.
  Path put_client(std::vector<std::pair<std::string, std::string>> entries) const {
    entries.emplace_back("padding.bin", noise(kFiveMiB + 1024));
    const auto path = versions_dir() / "1.21.11" / "1.21.11.jar";
    must(write_file(path, zip_of(entries)));
    return path;
  }

  // Where a cut picture is expected, named after the texture file and not after the requested
  // emoji.
  Path cached(std::string_view name) const { return must((data_dir() / "cache" / "emoji").child(name)); }
};

TEST_F(GameTextures, ChoosesTheBuiltInVersionThenTheFirstWholeClient) {
  EXPECT_EQ(find_game_jar(), std::nullopt) << "no versions folder at all";

  put(versions_dir(), "1.20.4", "1.20.4.jar", kFiveMiB + 20);
  // The data folder already holds a large enough 1.20.4 jar, so this one can win by its version
  // alone.
  const auto official_current = put(official(), "1.21.11", "1.21.11.jar", kFiveMiB + 30);
  EXPECT_EQ(find_game_jar(), official_current) << "the built-in version wins over the folder order";

  // Neither name equals the version: the folder merely ends in 1.21.11 and the jar is called
  // client.jar, yet it counts as that version. It is one byte over the limit.
  const auto own_current = put(versions_dir(), "fabric-loader-0.16-1.21.11", "client.jar", kFiveMiB + 1);
  put(versions_dir(), "1.21.110", "1.21.110.jar", kFiveMiB);
  EXPECT_EQ(find_game_jar(), own_current) << "the data folder's first, and exactly 5 MiB is too small";
}

TEST_F(GameTextures, LooksOnlyAtJarsDirectlyInAVersionFolder) {
  // These four files are all large enough, so each is turned down for its name or place: an
  // upper-case extension, a name with nothing before the extension, a folder too deep, and no
  // version folder.
  put(versions_dir(), "1.21.11", "client.JAR", kFiveMiB + 1);
  put(versions_dir(), "1.21.11", ".jar", kFiveMiB + 1);
  must(write_file(must(must(versions_dir().child("1.21.11")).descendant("deep/1.21.11.jar")),
                  std::string(kFiveMiB + 1, 'j')));
  must(write_file(versions_dir() / "loose.jar", std::string(kFiveMiB + 1, 'j')));
  EXPECT_THAT(list_version_jars(versions_dir()), testing::IsEmpty());
  EXPECT_EQ(find_game_jar(), std::nullopt);

  // Listing and choosing differ: the list takes the 100-byte jar, and the size check comes in
  // find_game_jar.
  const auto stub = put(versions_dir(), "1.21.11", "1.21.11.jar", 100);
  EXPECT_THAT(list_version_jars(versions_dir()), testing::ElementsAre(stub));
  EXPECT_EQ(find_game_jar(), std::nullopt) << "a stub is no client";
}

TEST_F(GameTextures, CutsEachPictureOnceAndServesItFromTheCache) {
  const auto jar = put_client({{"assets/minecraft/textures/item/ender_pearl.png", "pearl picture"},
                               {"assets/minecraft/textures/block/sand.png", "sand picture"}});
  EXPECT_EQ(read_game_jar_entry(jar, "assets/minecraft/textures/block/sand.png"), "sand picture");
  // Entry names inside the archive are matched with their case.
  EXPECT_EQ(read_game_jar_entry(jar, "assets/minecraft/textures/block/SAND.png"), std::nullopt);

  const auto first = serve_emoji("pearl.png");
  ASSERT_TRUE(first);
  EXPECT_EQ(first->body, "pearl picture");
  EXPECT_EQ(first->headers,
            (std::vector{ui_header("Content-Type", "image/png"), ui_header("Cache-Control", "max-age=86400")}));
  // A request for pearl leaves a file called ender_pearl.png, which the later requests for
  // ender_pearl then find. The finished file stands alone, with no .part file left beside it.
  EXPECT_TRUE(is_file(cached("ender_pearl.png")));
  EXPECT_FALSE(path_exists(cached("pearl.png")));
  EXPECT_FALSE(path_exists(cached("ender_pearl.png.part")));

  // From here on the jar cannot supply the picture, so an answer proves that the cache was used.
  // The name works with or without its extension.
  must(platform::remove_file(jar));
  ASSERT_TRUE(serve_emoji("ender_pearl"));
  EXPECT_EQ(serve_emoji("ender_pearl")->body, "pearl picture") << "a cut picture outlives its jar";

  must(remove_tree(data_dir() / "cache"));
  EXPECT_EQ(serve_emoji("ender_pearl.png"), std::nullopt) << "gone with the jar, and nothing cached";
  put_client({{"assets/minecraft/textures/item/ender_pearl.png", "new pearl"}});
  EXPECT_EQ(serve_emoji("ender_pearl.png")->body, "new pearl") << "the cache folder is made again";
}

TEST_F(GameTextures, TreatsAnOversizedEntryAsMissing) {
  // The two sizes sit on either side of the limit: 2 * 1024 * 1024 = 2,097,152 bytes are served,
  // and one byte more is treated like an absent entry and leaves nothing in the cache.
  put_client({{"assets/minecraft/textures/item/mace.png", std::string(2'097'153, 'm')},
              {"assets/minecraft/textures/item/bow.png", std::string(2'097'152, 'b')}});
  EXPECT_EQ(serve_emoji("mace.png"), std::nullopt);
  EXPECT_FALSE(path_exists(cached("mace.png")));
  EXPECT_EQ(serve_emoji("bow.png")->body.size(), 2'097'152U);
}

TEST_F(GameTextures, FindsTheClientModJarByRecordThenByName) {
  const auto mods = instance_dir("quarlix") / "mods";
  const std::vector<std::pair<std::string, std::string>> entries = {
      {"assets/quarlixclient/textures/item/emoji_shield.png", "shield picture"},
      {"assets/quarlixclient/textures/item/emoji_splash_potion.png", "potion picture"}};
  EXPECT_EQ(serve_emoji("shield"), std::nullopt) << "no mods folder";

  must(write_file(mods / "quarlix-client-2.0.jar", zip_of(entries)));
  // The record names a jar that does not exist, so the search has to fall back to the file name
  // quarlix-client-2.0.jar.
  write_managed_mods(mods, {{"quarlix-client", "gone.jar"}});
  EXPECT_EQ(serve_emoji("shield.png")->body, "shield picture") << "the record's jar is gone: found by name";

  // Both jars now hold this entry with different contents, so the body tells which jar was read.
  // The potion has not been requested before, so no earlier answer can hide the choice.
  must(
      write_file(mods / "named.jar", zip_of({{"assets/quarlixclient/textures/item/emoji_splash_potion.png", "kept"}})));
  write_managed_mods(mods, {{"quarlix-client", "named.jar"}});
  EXPECT_EQ(serve_emoji("splash_potion")->body, "kept") << "the record wins over the name";
  EXPECT_EQ(serve_emoji("egapple"), std::nullopt) << "an entry the jar lacks";
  EXPECT_EQ(serve_emoji("mace"), std::nullopt) << "the game items still need a game jar";
}

TEST_F(GameTextures, AnswersOnlyTheItemsOfTheTable) {
  put_client({{"assets/minecraft/textures/item/mace.png", "mace picture"},
              {"assets/minecraft/textures/block/dirt.png", "dirt picture"}});
  EXPECT_EQ(serve_emoji("mace")->body, "mace picture");
  // The dirt picture is in the jar but not in the item table, so being readable is not enough. The
  // others show that case counts, that one .png suffix is removed at most, and that no path parts
  // are accepted.
  for (const auto* name : {"Mace.png", "m.png", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", "list.json.png", "dirt.png",
                           ".png", "", "mace.PNG", "mace.png.png", "../mace.png"})
    EXPECT_EQ(serve_emoji(name), std::nullopt) << name;
  // The same refusal seen through the request handler, where an empty result becomes the 404 text.
  EXPECT_EQ(handle_ui_request("127.0.0.1:47629", "/emoji/dirt.png", 47629).body, "404 page not found");
}

TEST(EmojiRoute, ListsTheItemsAndKnowsTheirPictures) {
  const auto list = serve_emoji("list.json");
  ASSERT_TRUE(list);
  EXPECT_EQ(list->headers[0], ui_header("Content-Type", "application/json"));
  const auto items = json(list->body);
  ASSERT_EQ(items.size(), 32U);
  EXPECT_EQ(items.front(), json(R"({"name":"mace","label":"Mace","de":"Streitkolben"})"));
  EXPECT_EQ(items.back(), json(R"({"name":"flint_and_steel","label":"Flint and Steel","de":"Feuerzeug"})"));
  EXPECT_EQ(list->body.find(' ', list->body.find("Flint")), list->body.find("and Steel") - 1) << "compact";

  // The emoji name and the texture name may differ, so the path has to come from the table and
  // cannot be built from the request.
  EXPECT_EQ(find_emoji_item("egapple")->texture_path,
            "assets/quarlixclient/textures/item/emoji_enchanted_golden_apple.png");
  EXPECT_TRUE(find_emoji_item("egapple")->from_client_mod);
  EXPECT_EQ(find_emoji_item("anchor")->texture_path, "assets/minecraft/textures/block/respawn_anchor_side4.png");
  EXPECT_FALSE(find_emoji_item("tnt")->from_client_mod);
}

}  // namespace
}  // namespace mirn
