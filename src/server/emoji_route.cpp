#include "server/emoji_route.h"

#include <algorithm>
#include <array>
#include <utility>

#include "base/json.h"

namespace mirn {
namespace {

constexpr std::string_view kItem = "assets/minecraft/textures/item/";
constexpr std::string_view kBlock = "assets/minecraft/textures/block/";
constexpr std::string_view kClientItem = "assets/quarlixclient/textures/item/";

struct Row {
  std::string_view folder;
  std::string_view texture;
  std::string_view name;
  std::string_view label;
};

constexpr std::array<Row, 32> kRows = {{
    {kItem, "mace", "mace", "Mace"},
    {kItem, "end_crystal", "crystal", "End Crystal"},
    {kItem, "totem_of_undying", "totem", "Totem of Undying"},
    {kBlock, "respawn_anchor_side4", "anchor", "Respawn Anchor"},
    {kBlock, "glowstone", "glowstone", "Glowstone"},
    {kItem, "netherite_sword", "netherite_sword", "Netherite Sword"},
    {kItem, "diamond_sword", "diamond_sword", "Diamond Sword"},
    {kItem, "netherite_axe", "netherite_axe", "Netherite Axe"},
    {kItem, "ender_pearl", "ender_pearl", "Ender Pearl"},
    {kItem, "wind_charge", "wind_charge", "Wind Charge"},
    {kItem, "golden_apple", "golden_apple", "Golden Apple"},
    {kClientItem, "emoji_enchanted_golden_apple", "enchanted_golden_apple", "Enchanted Golden Apple"},
    {kClientItem, "emoji_splash_potion", "splash_potion", "Splash Potion"},
    {kBlock, "obsidian", "obsidian", "Obsidian"},
    {kClientItem, "emoji_shield", "shield", "Shield"},
    {kItem, "bow", "bow", "Bow"},
    {kItem, "crossbow_standby", "crossbow", "Crossbow"},
    {kItem, "arrow", "arrow", "Arrow"},
    {kItem, "trident", "trident", "Trident"},
    {kItem, "elytra", "elytra", "Elytra"},
    {kItem, "firework_rocket", "firework", "Firework Rocket"},
    {kBlock, "tnt_side", "tnt", "TNT"},
    {kItem, "netherite_helmet", "netherite_helmet", "Netherite Helmet"},
    {kItem, "netherite_chestplate", "netherite_chestplate", "Netherite Chestplate"},
    {kBlock, "cobweb", "cobweb", "Cobweb"},
    {kItem, "experience_bottle", "xp_bottle", "Bottle o' Enchanting"},
    {kItem, "golden_carrot", "golden_carrot", "Golden Carrot"},
    {kItem, "breeze_rod", "breeze_rod", "Breeze Rod"},
    {kItem, "fishing_rod", "fishing_rod", "Fishing Rod"},
    {kItem, "lava_bucket", "lava_bucket", "Lava Bucket"},
    {kItem, "water_bucket", "water_bucket", "Water Bucket"},
    {kItem, "flint_and_steel", "flint_and_steel", "Flint and Steel"},
}};

constexpr std::array<std::pair<std::string_view, std::string_view>, 8> kAliases = {{
    {"pearl", "ender_pearl"},
    {"gapple", "golden_apple"},
    {"egapple", "enchanted_golden_apple"},
    {"end_crystal", "crystal"},
    {"respawn_anchor", "anchor"},
    {"firework_rocket", "firework"},
    {"totem_of_undying", "totem"},
    {"experience_bottle", "xp_bottle"},
}};

struct Table {
  std::array<std::string, 32> paths;
  std::array<EmojiItem, 32> items;
  std::string list;
};

Table build_emoji_table() {
  Table table;
  Json list = Json::array();
  for (std::size_t i = 0; i < kRows.size(); ++i) {
    const auto& row = kRows[i];
    table.paths[i] = fmt::format("{}{}.png", row.folder, row.texture);
    table.items[i] = {table.paths[i], row.name, row.label, row.folder == kClientItem};
    list.push_back(Json{{"name", row.name}, {"label", row.label}});
  }
  table.list = to_json_text(list);
  return table;
}

const Table& emoji_table() {
  static const Table table = build_emoji_table();
  return table;
}

bool is_item_name(std::string_view name) {
  return name.size() >= 2 && name.size() <= 32 &&
         std::ranges::all_of(name, [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'; });
}

UiAnswer answer(std::string_view type, std::string body) {
  return {200, {ui_header("Content-Type", type), ui_header("Cache-Control", "max-age=86400")}, std::move(body)};
}

}  // namespace

std::span<const EmojiItem> emoji_items() { return emoji_table().items; }

const EmojiItem* find_emoji_item(std::string_view name) {
  if (!is_item_name(name)) return nullptr;
  if (const auto alias = std::ranges::find(kAliases, name, &std::pair<std::string_view, std::string_view>::first);
      alias != kAliases.end())
    name = alias->second;
  const auto items = emoji_items();
  const auto item = std::ranges::find(items, name, &EmojiItem::name);
  return item == items.end() ? nullptr : &*item;
}

std::optional<UiAnswer> serve_emoji(std::string_view rest) {
  if (rest == "list.json") return answer("application/json", emoji_table().list);
  if (rest.size() > 3 && rest.ends_with(".png")) rest.remove_suffix(4);
  const auto* item = find_emoji_item(rest);
  if (!item) return std::nullopt;
  auto bytes = read_item_picture(*item);
  if (!bytes) return std::nullopt;
  return answer("image/png", std::move(*bytes));
}

}  // namespace mirn
