#pragma once

#include <optional>
#include <string>
#include <string_view>

// Single item pictures cut out of a jar once and kept in the data folder's `cache/emoji`. Any thread.

namespace mirn {

struct EmojiItem {
  std::string_view texture_path;  ///< The entry inside the jar.
  std::string_view name;          ///< 2 to 32 of a-z, 0-9 and '_'; also the cached file's name.
  std::string_view label;
  bool from_client_mod = false;  ///< In the community client mod's jar rather than the game's.
};

/// The item's PNG bytes, from the cache or cut now. Nothing when there is no jar, no such entry, an entry over 2 MiB
/// or the cache cannot be written; a failure caches nothing, so the next call tries again.
std::optional<std::string> read_item_picture(const EmojiItem& item);

}  // namespace mirn
