/*
 * Serves pictures and media by address: the prefix picks a route, which checks the rest of the
 * path, finds the file and builds the answer. Skins, capes, mod icons and emojis are read whole
 * into the body and ignore the Range header. Screenshots, clips, replays and Frames share one path
 * that hands over a file and the part to send, so large files need not be held in memory. Failures
 * end in a 404, or in a 416 for a range outside the file.
 */
#include "server/media_routes.h"

#include <algorithm>

#include "accounts/player_skins.h"
#include "accounts/skin_library.h"
#include "base/text.h"
#include "core/deployment.h"
#include "core/files.h"
#include "core/paths.h"
#include "media/clips.h"
#include "media/frames.h"
#include "media/replays.h"
#include "media/screenshots.h"
#include "mods/mod_files.h"
#include "net/download.h"
#include "server/emoji_route.h"

namespace mirn {
namespace {

constexpr std::string_view kPng = "image/png";

// The miss of the skin and cape routes, whose text differs from the one below.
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
  // The longer suffix must be tested first: "Alex.cape.png" also ends with ".png" and would
  // otherwise be taken for the skin of "Alex.cape".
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
  // The fetch comes before the cache file is read, and its facts tell whether there is a cape to
  // read at all. The answers are "no-store", so the page asks again each time.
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
  // The empty test is needed because `all_hex` holds for an empty text. Hex digits alone can stand
  // unescaped in both the file name and the download address.
  if (rest.empty() || rest.size() > 80 || !all_hex(rest)) return miss();
  const auto file = skin_cache_dir().child(fmt::format("mccape-{}.png", rest));
  if (!file) return miss();
  // A cape that is already on disk is served without the network, even when no textures host is
  // set.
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
  // 40 hex digits and the 4 characters of ".png" make 44; the length test comes first, so the cuts
  // at 40 stay in range.
  if (rest.size() != 44 || !rest.ends_with(".png") || !all_hex(rest.substr(0, 40))) return miss();
  const auto file = skin_file_path(rest.substr(0, 40));
  const auto bytes = file ? read_file(*file) : Result<std::string>(Failure(file.error()));
  if (!bytes) return miss();
  return content(kPng, "max-age=86400", *bytes);
}

// `rest` is "profile/jar". The first slash divides it, and a further slash or backslash in the
// jar's name is a miss.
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
  // Leading slashes are dropped from the icon's path, so "/assets/icon.png" is looked up as
  // "assets/icon.png". A mod with no icon, or one of slashes alone, is a miss.
  const auto start = icon.find_first_not_of('/');
  if (start == std::string::npos) return page_miss();
  icon.erase(0, start);
  auto bytes = read_jar_entry(*jar, {icon}, 2'097'152);
  if (!bytes) return page_miss();
  return content(kPng, "max-age=3600", std::move(*bytes));
}

// Streams the file, or the one range that the request asks for.
UiAnswer media_file(const std::optional<Path>& path, std::string_view type, std::string_view cache,
                    std::string_view range) {
  const auto info = path ? platform::file_info(*path) : Result<platform::FileInfo>(fail("none"));
  if (!info || !info->is_file()) return page_miss();
  auto answer = content(type, cache, {});
  answer.headers.push_back(ui_header("Accept-Ranges", "bytes"));
  // Nothing here means the whole file with status 200, which also covers a header that does not
  // read.
  const auto part = byte_range(range, info->size);
  if (!part) {
    answer.file = UiFileBody{*path, 0, info->size};
    return answer;
  }
  if (part->length == 0) {
    return {
        416, {ui_header("Content-Type", "text/plain; charset=UTF-8")}, {}, {}, fmt::format("bytes */{}", info->size)};
  }
  answer.status = 206;
  answer.file = UiFileBody{*path, part->first, part->length};
  // The last position is inclusive: first 100 and length 50 of 1000 bytes give "bytes
  // 100-149/1000".
  answer.content_range = fmt::format("bytes {}-{}/{}", part->first, part->first + part->length - 1, info->size);
  return answer;
}

UiAnswer frame_media(std::string_view rest, std::string_view range) {
  const auto found = frame_media_path(rest);
  if (!found) return page_miss();
  return media_file(found->first, found->second, "no-store", range);
}

UiAnswer screenshot(std::string_view rest, std::string_view range) {
  const auto found = shot_file_for_url(rest);
  if (!found) return page_miss();
  return media_file(found->first, found->second, "max-age=600", range);
}

}  // namespace

std::optional<ByteRange> byte_range(std::string_view header, std::uint64_t size) {
  static constexpr std::uint64_t kOpenEndMost = 4 * 1024 * 1024;
  header = trim(header);
  if (!header.starts_with("bytes=")) return std::nullopt;
  auto spec = trim(header.substr(6));
  // Of several ranges only the first is kept: "0-9,20-29" is read as "0-9".
  spec = trim(spec.substr(0, spec.find(',')));
  const auto dash = spec.find('-');
  if (dash == std::string_view::npos) return std::nullopt;
  const auto number = [](std::string_view text) -> std::optional<std::uint64_t> {
    text = trim(text);
    // 19 digits always fit in 64 bits, so `stoull` cannot throw for overflow; a longer number
    // counts as unreadable.
    if (text.empty() || text.size() > 19 || !std::ranges::all_of(text, is_ascii_digit)) return std::nullopt;
    return std::stoull(std::string(text));
  };
  const auto first_text = trim(spec.substr(0, dash));
  const auto last_text = trim(spec.substr(dash + 1));
  if (first_text.empty()) {
    // "bytes=-500": the last 500 bytes.
    const auto suffix = number(last_text);
    if (!suffix) return std::nullopt;
    // Asking for the last 500 bytes of a 200-byte file gives all 200, since `size - length` must
    // not go below 0. A suffix of 0 gives length 0 and so a 416.
    const auto length = std::min(*suffix, size);
    return ByteRange{size - length, length};
  }
  const auto first = number(first_text);
  if (!first) return std::nullopt;
  // An empty file always ends here, so `size - 1` below cannot wrap around.
  if (*first >= size) return ByteRange{0, 0};
  // "bytes=100-" on a 10 MiB file gives 4194304 bytes from 100 on; the page asks again for what
  // follows.
  if (last_text.empty()) return ByteRange{*first, std::min(size - *first, kOpenEndMost)};
  const auto last = number(last_text);
  if (!last || *last < *first) return std::nullopt;
  // Both ends are inclusive, and the end is cut to the file: "bytes=100-999" of 500 bytes gives
  // 499 - 100 + 1 = 400.
  return ByteRange{*first, std::min(*last, size - 1) - *first + 1};
}

// The number in each `substr` is the length of the prefix beside it, so the two must change
// together.
std::optional<UiAnswer> media_route(std::string_view path, std::string_view range) {
  if (path.starts_with("/shot/")) return screenshot(path.substr(6), range);
  if (path.starts_with("/clip/")) return media_file(clip_thumbnail_path(path.substr(6)), kPng, "no-store", range);
  if (path.starts_with("/replay/")) return media_file(replay_thumbnail_path(path.substr(8)), kPng, "no-store", range);
  if (path.starts_with("/frame/")) return frame_media(path.substr(7), range);
  if (path.starts_with("/skin/")) return player_skin(path.substr(6));
  if (path.starts_with("/mccape/")) return game_cape(path.substr(8));
  if (path.starts_with("/skinlib/")) return library_skin(path.substr(9));
  if (path.starts_with("/modicon/")) return mod_icon(path.substr(9));
  // An emoji miss becomes a 404 here, because an empty result from this function means that the
  // path belongs to none of these routes.
  if (path.starts_with("/emoji/")) return serve_emoji(path.substr(7)).value_or(page_miss());
  return std::nullopt;
}

}  // namespace mirn
