#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "base/path.h"

// What verified-files.json remembers: files that matched a SHA-1, by path text, with the size and last-write time
// they had then. One lock, never held while a file is hashed or downloaded.

namespace mirn {

struct Verified {
  std::int64_t s = 0;  ///< Size in bytes.
  std::int64_t m = 0;  ///< Last-write time, nanoseconds since 1970.
  std::string h;       ///< The SHA-1 that matched.
};

using VerifiedMap = std::unordered_map<std::string, Verified>;

/// Every value must be an object with `s`, `m` and `h`, each once.
Result<VerifiedMap> read_verified_cache(std::string_view bytes);

/// Whether an entry for `key` has this size, time and a digest equal to `sha1`.
bool verified_entry_matches(const std::string& key, std::int64_t size, std::int64_t modified, std::string_view sha1);

void remember_verified_file(const std::string& key, std::int64_t size, std::int64_t modified, std::string sha1);

}  // namespace mirn
