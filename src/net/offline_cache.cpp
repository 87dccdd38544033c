#include "net/offline_cache.h"

#include <mutex>
#include <unordered_map>

#include "base/text.h"
#include "core/files.h"
#include "core/paths.h"
#include "platform/clock.h"

namespace mirn {
namespace {

constexpr std::int64_t kServedForMs = 7LL * 24 * 60 * 60 * 1000;
constexpr std::size_t kLargestEntry = 1024 * 1024;

struct MemoryCache {
  std::mutex lock;
  std::unordered_map<std::string, NetCacheEntry> entries;
};

MemoryCache& memory() {
  static MemoryCache cache;
  return cache;
}

std::uint64_t fnv1a(std::string_view bytes) {
  std::uint64_t hash = 0xcbf29ce484222325ULL;
  for (const char c : bytes) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001b3ULL;
  }
  return hash;
}

bool fresh(std::int64_t at) { return unix_time_ms() - at < kServedForMs; }

std::optional<NetCacheEntry> read_entry_file(const std::string& key) {
  const auto text = read_file(net_cache_file(key));
  if (!text) return std::nullopt;
  const auto document = parse_json(*text);
  if (!document || !document->is_object()) return std::nullopt;
  // Two keys may share a hash.
  const auto& stored_key = member(*document, "key");
  const auto& at = member(*document, "at");
  if (!stored_key.is_string() || stored_key.get_ref<const std::string&>() != key) return std::nullopt;
  if (!at.is_number_integer() || !document->contains("data")) return std::nullopt;
  const auto when = at.get<std::int64_t>();
  if (!fresh(when)) return std::nullopt;
  return NetCacheEntry{when, (*document)["data"]};
}

}  // namespace

std::string net_cache_key(std::string_view identity, std::string_view kind) {
  return fmt::format("{}|{}", to_lower_ascii(replace_all(identity, "-", "")), kind);
}

Path net_cache_dir() { return data_dir() / "cache" / "net"; }

Path net_cache_file(std::string_view key) {
  const auto name = fmt::format("{:016x}.json", fnv1a(key));
  return net_cache_dir() / *FileName::check(name);
}

void net_cache_store(const std::string& key, const Json& data) {
  const auto at = unix_time_ms();
  const auto text = to_json_text(Json{{"at", at}, {"key", key}, {"data", data}});
  if (text.size() > kLargestEntry) return;
  {
    auto& cache = memory();
    const std::scoped_lock held(cache.lock);
    cache.entries[key] = {at, data};
  }
  // Two stores of one key take turns, so that their temporary files never mix.
  const auto target = net_cache_file(key);
  const PathLock turn(target);
  std::ignore = create_directories(net_cache_dir());
  const auto temporary = target.with_extension(".tmp");
  if (write_file(temporary, text)) std::ignore = platform::rename_replacing(temporary, target);
}

std::optional<NetCacheEntry> net_cache_load(const std::string& key) {
  auto& cache = memory();
  {
    const std::scoped_lock held(cache.lock);
    if (const auto found = cache.entries.find(key); found != cache.entries.end()) {
      if (!fresh(found->second.at)) return std::nullopt;
      return found->second;
    }
  }
  auto entry = read_entry_file(key);
  if (!entry) return std::nullopt;
  const std::scoped_lock held(cache.lock);
  cache.entries[key] = *entry;
  return entry;
}

Result<void> clear_net_cache() {
  {
    auto& cache = memory();
    const std::scoped_lock held(cache.lock);
    cache.entries.clear();
  }
  return remove_tree(net_cache_dir());
}

}  // namespace mirn
