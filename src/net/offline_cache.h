#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/json.h"
#include "base/path.h"

// The last good response of each cacheable request, served for seven days while the network fails. Kept in memory
// and as one file per key in cache/net of the data folder. Any thread; nothing here reports a failure but the clear.

namespace mirn {

struct NetCacheEntry {
  std::int64_t at = 0;  ///< Unix milliseconds.
  Json data;
};

/// "{identity without '-', lower-case}|{kind}".
std::string net_cache_key(std::string_view identity, std::string_view kind);

Path net_cache_dir();
/// Named by the FNV-1a hash of the key.
Path net_cache_file(std::string_view key);

/// Entries above 1 MiB of compact JSON are not kept.
void net_cache_store(const std::string& key, const Json& data);
/// Younger than seven days, or nothing.
std::optional<NetCacheEntry> net_cache_load(const std::string& key);

Result<void> clear_net_cache();

}  // namespace mirn
