#include "server/media_routes.h"

#include <algorithm>

#include "accounts/player_skins.h"
#include "accounts/skin_library.h"
#include "base/text.h"
#include "core/deployment.h"
#include "core/files.h"
#include "core/paths.h"
#include "mods/mod_files.h"
#include "net/download.h"
#include "server/emoji_route.h"

namespace mirn {
namespace {

constexpr std::string_view kPng = "image/png";

UiAnswer miss() { return {404, {ui_header("Content-Type", "text/plain; charset=UTF-8")}, "not found"}; }

// The other routes' miss, as the front end's files answer it.
UiAnswer page_miss() { return {404, {ui_header("Content-Type", "text/plain; charset=UTF-8")}, "404 page not found"}; }

UiAnswer content(std::string_view type, std::string_view cache, std::string body) {
  return {200, {ui_header("Content-Type", type), ui_header("Cache-Control", cache)}, std::move(body)};
}

bool all_hex(std::string_view text) { return std::ranges::all_of(text, is_hex_digit); }

UiAnswer player_skin(std::string_view rest) {
  std::string_view name;
  enum class Kind { kSkin, kCape, kFacts } kind{};
  if (rest.size() >= 9 && rest.ends_with(".cape.png")) {
    kind = Kind::kCape;
    name = rest.substr(0, rest.size() - 9);
  } else if (rest.size() >= 4 && rest.ends_with(".png")) {
    kind = Kind::kSkin;
    name = rest.substr(0, rest.size() - 4);
  } else if (rest.size() >= 5 && rest.ends_with(".json")) {
    kind = Kind::kFacts;
    name = rest.substr(0, rest.size() - 5);
  } else {
    return miss();
  }
  const auto meta = fetch_player_skin(name);
  if (!meta) return miss();
  if (kind == Kind::kFacts) return content("application/json", "no-store", skin_cache_meta_json(*meta));
  if (kind == Kind::kCape && !meta->has_cape) return miss();
  const auto file = skin_cache_file(name, kind == Kind::kCape ? ".cape.png" : ".png");
  const auto bytes = file ? read_file(*file) : Result<std::string>(Failure(file.error()));
  if (!bytes) return miss();
  return content(kPng, "no-store", *bytes);
}

UiAnswer game_cape(std::string_view rest) {
  if (rest.size() > 3 && rest.ends_with(".png")) rest.remove_suffix(4);
  if (rest.empty() || rest.size() > 80 || !all_hex(rest)) return miss();
  const auto file = skin_cache_dir().child(fmt::format("mccape-{}.png", rest));
  if (!file) return miss();
  if (!platform::file_info(*file)) {
    const auto& host = deployment_text("texturesUrl");
    // Downloads of one path take turns and publish by renaming, so two requests at once cannot tear the file.
    if (host.empty() || !download_file(fmt::format("{}/texture/{}", host, rest), *file, "")) return miss();
  }
  const auto bytes = read_file(*file);
  if (!bytes) return miss();
  return content(kPng, "max-age=604800", *bytes);
}

UiAnswer library_skin(std::string_view rest) {
  if (rest.size() != 44 || !rest.ends_with(".png") || !all_hex(rest.substr(0, 40))) return miss();
  const auto file = skin_file_path(rest.substr(0, 40));
  const auto bytes = file ? read_file(*file) : Result<std::string>(Failure(file.error()));
  if (!bytes) return miss();
  return content(kPng, "max-age=86400", *bytes);
}

UiAnswer mod_icon(std::string_view rest) {
  const auto slash = rest.find('/');
  if (slash == std::string_view::npos) return page_miss();
  const auto jar_name = rest.substr(slash + 1);
  if (jar_name.empty() || jar_name == "." || jar_name.find_first_of("/\\") != std::string_view::npos)
    return page_miss();
  const auto profile = find_profile(rest.substr(0, slash));
  if (!profile) return page_miss();
  const auto jar = (instance_dir(profile->id) / "mods").child(jar_name);
  if (!jar) return page_miss();
  auto icon = read_mod_metadata(*jar).icon;
  const auto start = icon.find_first_not_of('/');
  if (start == std::string::npos) return page_miss();
  icon.erase(0, start);
  auto bytes = read_jar_entry(*jar, {icon}, 2'097'152);
  if (!bytes) return page_miss();
  return content(kPng, "max-age=3600", std::move(*bytes));
}

}  // namespace

std::optional<UiAnswer> media_route(std::string_view path) {
  if (path.starts_with("/skin/")) return player_skin(path.substr(6));
  if (path.starts_with("/mccape/")) return game_cape(path.substr(8));
  if (path.starts_with("/skinlib/")) return library_skin(path.substr(9));
  if (path.starts_with("/modicon/")) return mod_icon(path.substr(9));
  if (path.starts_with("/emoji/")) return serve_emoji(path.substr(7)).value_or(page_miss());
  return std::nullopt;
}

}  // namespace mirn
