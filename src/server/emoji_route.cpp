/*
 * Answers requests for the chat emojis from one fixed table of rows. On first use the rows are
 * turned into a table of items and a ready JSON list, which then stay for the life of the process.
 * A request is either for that list or for a picture: its name is checked, resolved through the
 * aliases and matched to an item, whose PNG comes from the picture cache or a jar.
 */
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

// `texture` is the file's name in the jar, while `name` is what a message and the address use;
// they may differ, as with "respawn_anchor_side4" and "anchor".
struct Row {
  std::string_view folder;
  std::string_view texture;
  std::string_view name;
  std::string_view label;
  std::string_view german;  ///< The game's own German name.
};

// The order here is the order of `emoji_items` and of the JSON list. The size 32 is repeated in
// `Table`, so a new row means changing all three arrays' sizes together.
constexpr std::array<Row, 32> kRows = {{
    {kItem, "mace", "mace", "Mace", "Streitkolben"},
    {kItem, "end_crystal", "crystal", "End Crystal", "Enderkristall"},
    {kItem, "totem_of_undying", "totem", "Totem of Undying", "Totem der Unsterblichkeit"},
    {kBlock, "respawn_anchor_side4", "anchor", "Respawn Anchor", "Seelenanker"},
    {kBlock, "glowstone", "glowstone", "Glowstone", "Leuchtstein"},
    {kItem, "netherite_sword", "netherite_sword", "Netherite Sword", "Netheritschwert"},
    {kItem, "diamond_sword", "diamond_sword", "Diamond Sword", "Diamantschwert"},
    {kItem, "netherite_axe", "netherite_axe", "Netherite Axe", "Netheritaxt"},
    {kItem, "ender_pearl", "ender_pearl", "Ender Pearl", "Enderperle"},
    {kItem, "wind_charge", "wind_charge", "Wind Charge", "Windkugel"},
    {kItem, "golden_apple", "golden_apple", "Golden Apple", "Goldener Apfel"},
    {kClientItem, "emoji_enchanted_golden_apple", "enchanted_golden_apple", "Enchanted Golden Apple",
     "Verzauberter goldener Apfel"},
    {kClientItem, "emoji_splash_potion", "splash_potion", "Splash Potion", "Wurftrank"},
    {kBlock, "obsidian", "obsidian", "Obsidian", "Obsidian"},
    {kClientItem, "emoji_shield", "shield", "Shield", "Schild"},
    {kItem, "bow", "bow", "Bow", "Bogen"},
    {kItem, "crossbow_standby", "crossbow", "Crossbow", "Armbrust"},
    {kItem, "arrow", "arrow", "Arrow", "Pfeil"},
    {kItem, "trident", "trident", "Trident", "Dreizack"},
    {kItem, "elytra", "elytra", "Elytra", "Elytren"},
    {kItem, "firework_rocket", "firework", "Firework Rocket", "Feuerwerksrakete"},
    {kBlock, "tnt_side", "tnt", "TNT", "TNT"},
    {kItem, "netherite_helmet", "netherite_helmet", "Netherite Helmet", "Netherithelm"},
    {kItem, "netherite_chestplate", "netherite_chestplate", "Netherite Chestplate", "Netheritharnisch"},
    {kBlock, "cobweb", "cobweb", "Cobweb", "Spinnennetz"},
    {kItem, "experience_bottle", "xp_bottle", "Bottle o' Enchanting", "Erfahrungsfläschchen"},
    {kItem, "golden_carrot", "golden_carrot", "Golden Carrot", "Goldene Karotte"},
    {kItem, "breeze_rod", "breeze_rod", "Breeze Rod", "Böenrute"},
    {kItem, "fishing_rod", "fishing_rod", "Fishing Rod", "Angel"},
    {kItem, "lava_bucket", "lava_bucket", "Lava Bucket", "Lavaeimer"},
    {kItem, "water_bucket", "water_bucket", "Water Bucket", "Wassereimer"},
    {kItem, "flint_and_steel", "flint_and_steel", "Flint and Steel", "Feuerzeug"},
}};

// Each second text must be the `name` of a row, since an alias is resolved once and not looked up
// again. An alias that equals a row's name would hide that row.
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

// The `texture_path` of each item is a view into `paths`, so those strings must stay unchanged for
// as long as the items are used.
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
    // The row for "crystal" gives "assets/minecraft/textures/item/end_crystal.png".
    table.paths[i] = fmt::format("{}{}.png", row.folder, row.texture);
    // The folder alone decides which jar is opened later: rows under `kClientItem` are read from
    // the client mod's jar, the rest from the game's.
    table.items[i] = {table.paths[i], row.name, row.label, row.folder == kClientItem};
    list.push_back(Json{{"name", row.name}, {"label", row.label}, {"de", row.german}});
  }
  table.list = to_json_text(list);
  return table;
}

// Built on the first call, which the language guards against threads arriving together. Pointers
// and spans into it stay valid until the process exits.
const Table& emoji_table() {
  static const Table table = build_emoji_table();
  return table;
}

// With no '.', '/' or capital allowed, a name can go straight into a file name, and "list.json"
// cannot be mistaken for an item.
bool is_item_name(std::string_view name) {
  return name.size() >= 2 && name.size() <= 32 &&
         std::ranges::all_of(name, [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'; });
}

// The page may keep both the list and the pictures for 86400 seconds, one day, so a change to
// either can show up that much later.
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
  // The alias has been replaced by now: "gapple" arrives here as "golden_apple". The returned
  // pointer leads into the static table, so the caller must not free it.
  const auto items = emoji_items();
  const auto item = std::ranges::find(items, name, &EmojiItem::name);
  return item == items.end() ? nullptr : &*item;
}

std::optional<UiAnswer> serve_emoji(std::string_view rest) {
  if (rest == "list.json") return answer("application/json", emoji_table().list);
  // "mace.png" and "mace" both end up as "mace"; a bare ".png" becomes empty and fails the name
  // check.
  if (rest.size() > 3 && rest.ends_with(".png")) rest.remove_suffix(4);
  const auto* item = find_emoji_item(rest);
  if (!item) return std::nullopt;
  auto bytes = read_item_picture(*item);
  if (!bytes) return std::nullopt;
  return answer("image/png", std::move(*bytes));
}

}  // namespace mirn
