#include "server/embedded_files.h"

#include <algorithm>
#include <cstdint>
#include <span>

#include "base/text.h"

// 32-bit words: the number of files, then one `Entry` for each, sorted by path. The paths and the data follow.
extern "C" const std::uint32_t mirn_embedded_pack[];

namespace mirn {
namespace {

struct Extent {
  std::uint32_t offset;
  std::uint32_t size;

  std::string_view bytes() const { return {reinterpret_cast<const char*>(mirn_embedded_pack) + offset, size}; }
};

struct Entry {
  Extent path;
  Extent data;
};

}  // namespace

std::optional<EmbeddedFile> find_embedded_file(std::string_view path) {
  const std::span entries(reinterpret_cast<const Entry*>(mirn_embedded_pack + 1), mirn_embedded_pack[0]);
  const auto wanted = replace_all(path, "\\", "/");
  const auto path_of = [](const Entry& entry) { return entry.path.bytes(); };
  const auto entry = std::ranges::lower_bound(entries, wanted, std::less(), path_of);
  if (entry == entries.end() || path_of(*entry) != wanted) return std::nullopt;
  return EmbeddedFile{entry->path.bytes(), entry->data.bytes()};
}

}  // namespace mirn
