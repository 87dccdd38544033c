/*
 * Checks how pictures for a scene are read from a game jar into a JSON object of data URLs. A
 * table gives each key a list of candidate paths, and the first one readable in the jar supplies
 * the picture, which lets one table serve jars with different layouts. Sand and steve are
 * required: without either the answer is null, while a jar that cannot be opened is an error. A
 * cache above this keeps a found result but not a null one.
 */
#include "server/scene_textures.h"

#include <set>

#include "base/encoding.h"
#include "core/files.h"
#include "core/paths.h"
#include "support/support.h"
#include "support/zip_fixture.h"

namespace mirn {
namespace {

constexpr std::string_view kSand = "assets/minecraft/textures/block/sand.png";
constexpr std::string_view kSteve = "assets/minecraft/textures/entity/player/wide/steve.png";

// Spells out the expected form of a value, so that short texts can stand in for picture bytes.
std::string data_url(std::string_view bytes) { return "data:image/png;base64," + encode_base64(bytes); }

// Returns the keys in the object's own order. The tests compare that with table order, which is
// not alphabetical, so they rely on Json keeping the order of insertion.
std::vector<std::string> keys_of(const Json& object) {
  std::vector<std::string> keys;
  for (const auto& [key, value] : object.items()) keys.push_back(key);
  return keys;
}

class SceneTextures : public TempFolderTest {
 protected:
  // Writes an archive of the given entries. A test that needs two jars at once must name the
  // second, or it would overwrite t.jar.
  Path jar(const std::vector<std::pair<std::string, std::string>>& entries, std::string_view name = "t.jar") const {
    const auto path = must(data_dir().child(name));
    must(write_file(path, zip_of(entries)));
    return path;
  }
};

TEST(SceneTextureTable, HoldsEveryRowOnceButTheSharedAppleAndOnlyPictures) {
  const auto& table = scene_texture_table();
  // There are 127 rows but 126 different keys, because the golden apple has two rows. A row added
  // to the table changes both numbers, and perhaps the positions checked below.
  ASSERT_EQ(table.size(), 127U);
  std::set<std::string> keys;
  for (const auto& row : table) {
    keys.insert(row.key);
    EXPECT_TRUE(row.key.ends_with(".png")) << row.key;
    // A row without candidates could never yield a picture.
    ASSERT_FALSE(row.candidates.empty()) << row.key;
    for (const auto& candidate : row.candidates)
      EXPECT_TRUE(candidate.starts_with("assets/minecraft/textures/") && candidate.ends_with(".png")) << candidate;
  }
  EXPECT_EQ(keys.size(), 126U);
  // Spot checks in the middle and at the last row, 127 - 1 = 126, pin the order, which decides the
  // order of the output.
  EXPECT_EQ(table[40].key, "item_diamond_axe.png");
  EXPECT_EQ(table[40].candidates, std::vector<std::string>{"assets/minecraft/textures/item/diamond_axe.png"});
  EXPECT_EQ(table[126].key, "oak_sign.png");
}

TEST_F(SceneTextures, ReadsEachKeyFromItsFirstReadableCandidateInTableOrder) {
  // Both steve paths are present, so the expected "new steve" shows that the wide player path is
  // tried before the older one.
  const auto current = jar({{std::string(kSand), "sand"},
                            {std::string(kSteve), "new steve"},
                            {"assets/minecraft/textures/entity/steve.png", "old steve"},
                            {"assets/minecraft/textures/item/golden_apple.png", "apple"},
                            {"assets/minecraft/textures/item/end_crystal.png", "crystal"},
                            {"assets/minecraft/textures/item/netherite_pickaxe.png", "pickaxe"},
                            {"assets/minecraft/textures/particle/explosion_15.png", "boom"}});
  const auto textures = must(read_scene_textures(current));
  EXPECT_EQ(keys_of(textures),
            (std::vector<std::string>{"sand.png", "steve.png", "item_netherite_pickaxe.png", "item_golden_apple.png",
                                      "item_end_crystal.png", "explosion_15.png"}))
      << "the apple once, at its first row; missing pictures such as the mace are left out";
  EXPECT_EQ(textures["steve.png"], data_url("new steve"));
  EXPECT_EQ(textures["sand.png"], data_url("sand"));

  // This jar has the older steve path alone, so the second candidate must step in. The dead bush
  // also feeds two keys: its own and, as a fallback, the dry grass.
  const auto old = jar({{std::string(kSand), "sand"},
                        {"assets/minecraft/textures/entity/steve.png", "old steve"},
                        {"assets/minecraft/textures/models/armor/diamond_layer_2.png", "legs"},
                        {"assets/minecraft/textures/block/dead_bush.png", "bush"}},
                       "old.jar");
  const auto older = must(read_scene_textures(old));
  EXPECT_EQ(older["steve.png"], data_url("old steve"));
  EXPECT_EQ(older["diamond_legs.png"], data_url("legs"));
  EXPECT_EQ(older["short_dry_grass.png"], data_url("bush")) << "an older jar's stand-in for the dry grass";
  EXPECT_EQ(older["dead_bush.png"], data_url("bush"));
}

TEST_F(SceneTextures, AnswersNullWithoutSandOrSteveAndFailsOnAFileThatIsNoArchive) {
  // Other block pictures do not make up for a missing steve; the second jar shows the same for
  // missing sand. Null is a successful answer here, so must() does not fail.
  EXPECT_EQ(must(read_scene_textures(jar({{std::string(kSand), "sand"},
                                          {"assets/minecraft/textures/block/dirt.png", "dirt"},
                                          {"assets/minecraft/textures/block/stone.png", "stone"}}))),
            Json(nullptr));
  EXPECT_EQ(must(read_scene_textures(jar({{std::string(kSteve), "steve"}}, "b.jar"))), Json(nullptr));

  const auto truncated = must(data_dir().child("cut.jar"));
  // Six bytes are too few for a zip archive, whose end record alone takes 22, so opening must fail
  // and not merely find no entries.
  must(write_file(truncated, zip_of({{std::string(kSand), "sand"}}).substr(0, 6)));
  const auto cut = read_scene_textures(truncated);
  ASSERT_FALSE(cut);
  EXPECT_THAT(cut.error().text, testing::StartsWith("minecraft jar: "));
  // The prefix has to be followed by a reason.
  EXPECT_GT(cut.error().text.size(), std::string_view("minecraft jar: ").size());

  const auto missing = read_scene_textures(must(data_dir().child("none.jar")));
  ASSERT_FALSE(missing);
  EXPECT_THAT(missing.error().text, testing::StartsWith("minecraft jar: "));
}

TEST_F(SceneTextures, KeepsTheFirstFoundTexturesButNoNull) {
  SceneTextureCache cache;
  // This null must not be stored, or the jar written below would go unnoticed by the same cache.
  EXPECT_EQ(must(load_scene_textures(cache)), Json(nullptr)) << "no game installed";

  // A whole client is over 5 MiB; incompressible padding brings the fixture there.
  std::string padding(5'300'000, '\0');
  // A linear congruential generator. The top byte of the state is taken because the low byte
  // repeats after at most 256 steps, a pattern that deflate would shrink. The 5,300,000 bytes
  // leave a margin over the limit of 5,242,880.
  std::uint32_t state = 7;
  for (auto& byte : padding) {
    state = state * 1664525U + 1013904223U;
    byte = static_cast<char>(state >> 24U);
  }
  const auto path = versions_dir() / "1.21.11" / "1.21.11.jar";
  must(write_file(path, zip_of({{std::string(kSand), "sand"}, {std::string(kSteve), "steve"}, {"pad", padding}})));

  const auto first = must(load_scene_textures(cache));
  EXPECT_EQ(keys_of(first), (std::vector<std::string>{"sand.png", "steve.png"}));
  // With the jar gone, an equal answer can come from the cache alone.
  must(remove_file_if_present(path));
  EXPECT_EQ(must(load_scene_textures(cache)), first) << "the jar is not looked at again";
}

}  // namespace
}  // namespace mirn
