/*
 * Finds a front-end file in the pack linked into the program, by binary search over its sorted
 * table of entries. Texts and data lie outside the table, and an entry refers to them by byte
 * offset. The result is made of views into the pack, so it owns nothing.
 */
#include "server/embedded_files.h"

#include <algorithm>
#include <cstdint>
#include <span>

#include "base/text.h"

// Little-endian 32-bit words: the number of files, then one `Entry` for each, sorted by path; the texts and the data
// follow. web/build.js writes it.
extern "C" const std::uint32_t mirn_embedded_pack[];

namespace mirn {
namespace {

// `offset` counts bytes from the start of the pack, its first word included, not from the end of
// the table.
struct Extent {
  std::uint32_t offset;
  std::uint32_t size;

  std::string_view bytes() const { return {reinterpret_cast<const char*>(mirn_embedded_pack) + offset, size}; }
};

// Two words instead of one 64-bit number keep `Entry` at 4-byte alignment without padding, as the
// table starts 4 bytes into the pack. High 1 and low 5 give 4294967301.
struct Time {
  std::uint32_t low;
  std::uint32_t high;

  std::uint64_t seconds() const { return (std::uint64_t{high} << 32) | low; }
};

struct Entry {
  Extent path;
  Extent data;
  Extent content_type;
  std::uint32_t known_times;  ///< 1: modified, 2: created.
  Time modified;
  Time created;
  char digest[32];

  std::optional<std::uint64_t> time(const Time& time, std::uint32_t bit) const {
    return known_times & bit ? std::optional(time.seconds()) : std::nullopt;
  }
};
static_assert(sizeof(Entry) == 76, "web/build.js writes 11 words and 32 bytes");

}  // namespace

std::optional<EmbeddedFile> find_embedded_file(std::string_view path) {
  const std::span entries(reinterpret_cast<const Entry*>(mirn_embedded_pack + 1), mirn_embedded_pack[0]);
  const auto wanted = replace_all(path, "\\", "/");
  const auto path_of = [](const Entry& entry) { return entry.path.bytes(); };
  // This yields the first path not less than `wanted`, which may be another file's, hence the
  // equality test below. The table must be sorted by byte value for it.
  const auto entry = std::ranges::lower_bound(entries, wanted, std::less(), path_of);
  if (entry == entries.end() || path_of(*entry) != wanted) return std::nullopt;
  return EmbeddedFile{
      .path = entry->path.bytes(),
      .modified = entry->time(entry->modified, 1),
      .created = entry->time(entry->created, 2),
      .digest = {entry->digest, sizeof(entry->digest)},
      .data = entry->data.bytes(),
      .content_type = entry->content_type.bytes(),
  };
}

}  // namespace mirn
