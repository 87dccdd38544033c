#include "net/verified_cache.h"

#include <mutex>

#include "core/files.h"
#include "core/paths.h"
#include "net/download.h"

namespace mirn {
namespace {

struct VerifiedCache {
  std::mutex lock;
  VerifiedMap entries;
  bool changed = false;
  /// The file that the entries came from. The data folder can change under a running process only in tests, but
  /// a cache of one folder must not answer for another.
  std::optional<Path> loaded_from;

  /// Under the lock.
  void load() {
    auto file = verified_cache_path();
    if (loaded_from == file) return;
    entries.clear();
    changed = false;
    loaded_from = std::move(file);
    const auto bytes = read_file(*loaded_from);
    if (!bytes) return;
    if (auto map = read_verified_cache(*bytes)) entries = std::move(*map);
  }

  /// Under the lock, which keeps two saves from writing the temporary file at once.
  void save() {
    load();
    if (!changed) return;
    // Written by hand: a JSON object of thousands of members would be searched once per member.
    std::string text = "{";
    for (const auto& [key, entry] : entries) {
      if (text.size() > 1) text += ',';
      text +=
          fmt::format("{}:{{\"s\":{},\"m\":{},\"h\":{}}}", to_json_text(key), entry.s, entry.m, to_json_text(entry.h));
    }
    text += '}';
    const auto target = *loaded_from;
    const auto temporary = target.with_extension(".json.tmp");
    if (!write_file(temporary, text)) return;
    if (platform::rename_replacing(temporary, target)) changed = false;
  }
};

VerifiedCache& cache() {
  static VerifiedCache value;
  return value;
}

Result<std::int64_t> integer_member(const Json& value, std::string_view key) {
  if (value.is_number_integer() && value.is_number_unsigned() && value.get<std::uint64_t>() > INT64_MAX) {
    return fail("`{}` is out of range", key);
  }
  if (!value.is_number_integer()) return fail("`{}` is no integer", key);
  return value.get<std::int64_t>();
}

Result<Verified> read_entry(const Json& value) {
  if (!value.is_object()) return fail("an entry is no object");
  Verified entry;
  int seen_s = 0;
  int seen_m = 0;
  int seen_h = 0;
  for (const auto& [key, member_value] : value.items()) {
    if (key == "s") {
      entry.s = TRY(integer_member(member_value, key));
      seen_s++;
    } else if (key == "m") {
      entry.m = TRY(integer_member(member_value, key));
      seen_m++;
    } else if (key == "h") {
      if (!member_value.is_string()) return fail("`h` is no text");
      entry.h = member_value.get<std::string>();
      seen_h++;
    }
  }
  if (seen_s != 1 || seen_m != 1 || seen_h != 1) return fail("an entry lacks or repeats `s`, `m` or `h`");
  return entry;
}

}  // namespace

Result<VerifiedMap> read_verified_cache(std::string_view bytes) {
  const auto document = TRY(parse_json(bytes, DuplicateKeys::kKeep));
  if (!document.is_object()) return fail("verified files: no object");
  VerifiedMap map;
  map.reserve(document.size());
  for (const auto& [key, value] : document.items()) map[key] = TRY(read_entry(value));
  return map;
}

bool verified_entry_matches(const std::string& key, std::int64_t size, std::int64_t modified, std::string_view sha1) {
  auto& verified = cache();
  const std::scoped_lock held(verified.lock);
  verified.load();
  const auto found = verified.entries.find(key);
  return found != verified.entries.end() && found->second.s == size && found->second.m == modified &&
         sha1_matches(sha1, found->second.h);
}

void remember_verified_file(const std::string& key, std::int64_t size, std::int64_t modified, std::string sha1) {
  auto& verified = cache();
  const std::scoped_lock held(verified.lock);
  verified.load();
  verified.entries[key] = {size, modified, std::move(sha1)};
  verified.changed = true;
}

Path verified_cache_path() { return data_dir() / "verified-files.json"; }

void save_verified_cache() {
  auto& verified = cache();
  const std::scoped_lock held(verified.lock);
  verified.save();
}

void clear_verified_cache() {
  auto& verified = cache();
  const std::scoped_lock held(verified.lock);
  verified.load();
  verified.entries.clear();
  verified.changed = true;
  verified.save();
}

}  // namespace mirn
