#include "server/item_pictures.h"

#include <mutex>

#include "config/builtin.h"
#include "core/files.h"
#include "core/paths.h"
#include "mods/mod_files.h"
#include "platform/files.h"
#include "server/game_textures.h"

namespace mirn {
namespace {

constexpr std::size_t kPictureLimit = 2'097'152;

// Held from the cache test through the rename, so that two requests for one missing picture cut it once.
std::mutex picture_lock;

std::optional<Path> client_mod_jar() {
  const auto mods = instance_dir(kBuiltinProfileId) / "mods";
  const auto managed = read_managed_mods(mods);
  if (const auto named = managed.find("quarlix-client"); named != managed.end()) {
    if (const auto jar = mods.child(named->second); jar && is_file(*jar)) return *jar;
  }
  const auto entries = platform::list_directory(mods);
  if (!entries) return std::nullopt;
  for (const auto& entry : *entries) {
    if (entry.name.starts_with("quarlix-client") && entry.name.ends_with(".jar")) return entry.path;
  }
  return std::nullopt;
}

std::optional<std::string> read_cached(const Path& file) {
  auto bytes = read_file(file);
  if (!bytes) return std::nullopt;
  return std::move(*bytes);
}

// A longer entry is no picture we could show whole, so it counts as missing rather than being kept cut.
std::optional<std::string> cut_picture(const EmojiItem& item) {
  const auto jar = item.from_client_mod ? client_mod_jar() : find_game_jar();
  if (!jar) return std::nullopt;
  auto bytes = read_jar_entry(*jar, {item.texture_path}, kPictureLimit + 1);
  if (!bytes || bytes->size() > kPictureLimit) return std::nullopt;
  return bytes;
}

}  // namespace

std::optional<std::string> read_item_picture(const EmojiItem& item) {
  const auto file = (data_dir() / "cache" / "emoji").child(fmt::format("{}.png", item.name));
  if (!file) return std::nullopt;
  {
    std::lock_guard lock(picture_lock);
    if (!is_file(*file)) {
      const auto bytes = cut_picture(item);
      if (!bytes) return std::nullopt;
      if (!replace_file(*file, *bytes, {".part", Durability::kCached})) return std::nullopt;
    }
  }
  return read_cached(*file);
}

}  // namespace mirn
