#pragma once

#include <string>
#include <string_view>

#include "base/names.h"

namespace mirn {

/// A name or relative path that stands in our source code. Only a constant converts to it.
struct FixedName {
  consteval FixedName(const char* constant) : text(constant) {}
  consteval FixedName(std::string_view constant) : text(constant) {}

  std::string_view text;
};

/// A path of this system in UTF-8. It grows only by constants and checked names, so joining never leaves a folder.
class Path {
 public:
  Path() = default;
  /// For whole paths from the system, the environment or the user's own choice.
  explicit Path(std::string text) : text_(std::move(text)) {}

  Path operator/(FixedName name) const { return joined(name.text); }
  Path operator/(const FileName& name) const { return joined(name.text()); }
  Path operator/(const RelativePath& path) const { return joined(path.text()); }

  /// Checks `name` as a `FileName` and joins it.
  Result<Path> child(std::string_view name) const;
  /// Checks `path` as a `RelativePath` and joins it.
  Result<Path> descendant(std::string_view path) const;

  /// "a.jar" to "a.jar.part".
  Path with_suffix(FixedName suffix) const;
  /// "a.avi" to "a.mp4", given ".mp4".
  Path with_extension(FixedName extension) const;

  /// Empty for a bare name; a root is its own parent.
  Path parent() const;
  std::string name() const;
  /// The name without `extension`.
  std::string stem() const;
  /// With its dot; empty for ".hidden".
  std::string extension() const;

  bool empty() const { return text_.empty(); }
  const std::string& text() const { return text_; }

  bool operator==(const Path&) const = default;
  bool operator<(const Path& other) const { return text_ < other.text_; }

 private:
  Path joined(std::string_view relative) const;

  std::string text_;
};

}  // namespace mirn

template <>
struct fmt::formatter<mirn::Path> : fmt::formatter<fmt::string_view> {
  auto format(const mirn::Path& path, fmt::format_context& context) const {
    return fmt::formatter<fmt::string_view>::format(path.text(), context);
  }
};
