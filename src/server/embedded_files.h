#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace mirn {

/// A file of the front end, as the build found it. The views point into the program's own image.
struct EmbeddedFile {
  std::string_view path;
  std::optional<std::uint64_t> modified;  ///< Unix seconds; none where the file system keeps no such time.
  std::optional<std::uint64_t> created;
  std::string_view digest;  ///< The 32 bytes of the SHA-256 of `data`.
  std::string_view data;
  std::string_view content_type;  ///< As it is served, such as "text/javascript; charset=utf-8".
};

/// By exact path, such as "brand/mirn-mark.png"; '\' counts as '/'. Any thread.
std::optional<EmbeddedFile> find_embedded_file(std::string_view path);

}  // namespace mirn
