#include "server/scene_textures.h"

#include <fmt/format.h>

#include <string>

#include "base/encoding.h"
#include "core/zip.h"
#include "server/game_textures.h"

namespace mirn {
namespace {

constexpr std::string_view kBlock = "assets/minecraft/textures/block/";
constexpr std::string_view kParticle = "assets/minecraft/textures/particle/";
constexpr std::string_view kItem = "assets/minecraft/textures/item/";

SceneTexture block(std::string_view key) { return {std::string(key), {fmt::format("{}{}", kBlock, key)}}; }
SceneTexture particle(std::string_view key) { return {std::string(key), {fmt::format("{}{}", kParticle, key)}}; }
SceneTexture item(std::string_view key) {
  return {std::string(key), {fmt::format("{}{}", kItem, key.substr(std::string_view("item_").size()))}};
}
SceneTexture sword(std::string_view key) { return {std::string(key), {fmt::format("{}{}", kItem, key)}}; }
SceneTexture numbered(std::string_view stem, int number) {
  auto key = fmt::format("{}_{}.png", stem, number);
  return {key, {fmt::format("{}{}", kParticle, key)}};
}

std::vector<SceneTexture> build_table() {
  std::vector<SceneTexture> rows;
  const auto blocks = [&](std::initializer_list<std::string_view> keys) {
    for (const auto key : keys) rows.push_back(block(key));
  };
  const auto particles = [&](std::initializer_list<std::string_view> keys) {
    for (const auto key : keys) rows.push_back(particle(key));
  };
  const auto items = [&](std::initializer_list<std::string_view> keys) {
    for (const auto key : keys) rows.push_back(item(key));
  };
  const auto armour = [](std::string_view key, std::string_view folder, std::string_view metal, int layer) {
    return SceneTexture{std::string(key),
                        {fmt::format("assets/minecraft/textures/entity/equipment/{}/{}.png", folder, metal),
                         fmt::format("assets/minecraft/textures/models/armor/{}_layer_{}.png", metal, layer)}};
  };

  blocks({"sand.png", "sandstone.png", "sandstone_top.png", "sandstone_bottom.png", "cut_sandstone.png",
          "chiseled_sandstone.png", "orange_terracotta.png", "cactus_side.png", "cactus_top.png", "dead_bush.png"});
  rows.push_back(
      {"short_dry_grass.png",
       {"assets/minecraft/textures/block/short_dry_grass.png", "assets/minecraft/textures/block/dead_bush.png"}});
  rows.push_back(sword("netherite_sword.png"));
  rows.push_back(sword("diamond_sword.png"));
  rows.push_back(armour("netherite.png", "humanoid", "netherite", 1));
  rows.push_back(armour("diamond.png", "humanoid", "diamond", 1));
  rows.push_back(
      {"steve.png",
       {"assets/minecraft/textures/entity/player/wide/steve.png", "assets/minecraft/textures/entity/steve.png"}});
  rows.push_back(
      {"alex.png",
       {"assets/minecraft/textures/entity/player/slim/alex.png", "assets/minecraft/textures/entity/alex.png"}});
  rows.push_back(
      {"sun.png",
       {"assets/minecraft/textures/environment/celestial/sun.png", "assets/minecraft/textures/environment/sun.png"}});
  rows.push_back({"clouds.png", {"assets/minecraft/textures/environment/clouds.png"}});
  particles({"critical_hit.png", "damage.png"});
  for (int frame = 0; frame < 8; ++frame) rows.push_back(numbered("sweep", frame));
  rows.push_back({"ascii.png", {"assets/minecraft/textures/font/ascii.png"}});
  items({"item_mace.png", "item_netherite_chestplate.png", "item_diamond_sword.png", "item_netherite_spear.png",
         "item_netherite_pickaxe.png", "item_golden_apple.png", "item_end_crystal.png", "item_splash_potion.png",
         "item_potion_overlay.png", "item_tnt_minecart.png", "item_diamond_axe.png", "item_diamond_chestplate.png",
         "item_netherite_sword.png", "item_netherite_axe.png", "item_totem_of_undying.png", "item_wind_charge.png"});
  blocks({"grass_block_top.png",
          "grass_block_side.png",
          "grass_block_snow.png",
          "dirt.png",
          "stone.png",
          "dark_oak_log.png",
          "dark_oak_log_top.png",
          "dark_oak_leaves.png",
          "short_grass.png",
          "snow.png",
          "spruce_log.png",
          "spruce_log_top.png",
          "spruce_leaves.png",
          "terracotta.png",
          "red_sand.png",
          "white_terracotta.png",
          "yellow_terracotta.png",
          "red_terracotta.png",
          "cherry_log.png",
          "cherry_log_top.png",
          "cherry_leaves.png",
          "pink_petals.png",
          "poppy.png",
          "dandelion.png",
          "fern.png",
          "obsidian.png",
          "respawn_anchor_top_off.png",
          "respawn_anchor_top.png",
          "respawn_anchor_side0.png",
          "respawn_anchor_side4.png",
          "respawn_anchor_bottom.png",
          "glowstone.png",
          "rail.png",
          "tnt_side.png",
          "tnt_top.png",
          "tnt_bottom.png",
          "oak_planks.png"});
  items({"item_crossbow_standby.png", "item_crossbow_arrow.png", "item_arrow.png", "item_golden_apple.png",
         "item_lava_bucket.png", "item_ender_pearl.png", "item_iron_sword.png", "item_glowstone_dust.png",
         "item_bow.png"});
  rows.push_back(armour("iron.png", "humanoid", "iron", 1));
  rows.push_back(armour("netherite_legs.png", "humanoid_leggings", "netherite", 2));
  rows.push_back(armour("diamond_legs.png", "humanoid_leggings", "diamond", 2));
  rows.push_back(armour("iron_legs.png", "humanoid_leggings", "iron", 2));
  rows.push_back(armour("gold.png", "humanoid", "gold", 1));
  for (int frame = 0; frame < 16; ++frame) rows.push_back(numbered("explosion", frame));
  for (int frame = 0; frame < 8; ++frame) rows.push_back(numbered("generic", frame));
  particles({"effect_0.png", "flame.png", "splash_0.png", "heart.png"});
  rows.push_back({"end_crystal_entity.png", {"assets/minecraft/textures/entity/end_crystal/end_crystal.png"}});
  rows.push_back({"oak_sign.png",
                  {"assets/minecraft/textures/entity/signs/oak.png", "assets/minecraft/textures/block/oak_sign.png"}});
  return rows;
}

}  // namespace

const std::vector<SceneTexture>& scene_texture_table() {
  static const std::vector<SceneTexture> table = build_table();
  return table;
}

Result<Json> read_scene_textures(const Path& jar) {
  auto archive = ZipReader::open(jar).map_error(prefixed("minecraft jar: "));
  if (!archive) return tl::unexpected(std::move(archive.error()));
  // Keys keep their first position when a later row replaces them.
  auto textures = Json::object();
  for (const auto& row : scene_texture_table()) {
    for (const auto& candidate : row.candidates) {
      const auto index = archive->find(candidate);
      if (!index) continue;
      // The reader grows its buffer as it inflates, so a header that lies about the size costs nothing.
      const auto bytes = archive->read_entry(*index);
      if (!bytes) continue;
      textures[row.key] = "data:image/png;base64," + encode_base64(*bytes);
      break;
    }
  }
  if (!textures.contains("sand.png") || !textures.contains("steve.png")) return Json(nullptr);
  return textures;
}

Result<Json> load_scene_textures(SceneTextureCache& cache) {
  if (auto kept = cache.copy()) return std::move(*kept);
  const auto jar = find_game_jar();
  if (!jar) return Json(nullptr);
  auto textures = read_scene_textures(*jar);
  if (textures && !textures->is_null()) *cache.lock() = *textures;
  return textures;
}

Result<Json> load_scene_textures() {
  static SceneTextureCache cache;
  return load_scene_textures(cache);
}

}  // namespace mirn
