#pragma once

#include <optional>
#include <string_view>

namespace mirn {

/// A file of the front end. Both views point into the program's own image.
struct EmbeddedFile {
  std::string_view path;
  std::string_view data;
};

/// By exact path, such as "brand/mirn-mark.png"; '\' counts as '/'. Any thread.
std::optional<EmbeddedFile> find_embedded_file(std::string_view path);

}  // namespace mirn
