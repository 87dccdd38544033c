#pragma once

#include <compare>
#include <string>
#include <string_view>

#include "base/result.h"

// Names from outside (version ids, library paths, zip entries, mod files) reach a `Path` only through these types.
// Windows's rules apply on every system, so that a name is refused everywhere or nowhere.

namespace mirn {

/// One entry of a folder: no separator, drive, wildcard, control character, device name, or trailing dot or blank.
class FileName {
 public:
  /// Fails with `unsafe file name "..."`.
  static Result<FileName> check(std::string_view text);

  const std::string& text() const { return text_; }
  bool operator==(const FileName&) const = default;

 private:
  explicit FileName(std::string_view text) : text_(text) {}

  std::string text_;
};

/// One or more `FileName`s, so a path that cannot leave the folder that it is joined to.
class RelativePath {
 public:
  /// Takes '/' and '\' as separators and drops empty and "." pieces. Fails with `unsafe path "..."`.
  static Result<RelativePath> check(std::string_view text);

  /// With '/' between the names.
  const std::string& text() const { return text_; }
  bool operator==(const RelativePath&) const = default;

 private:
  explicit RelativePath(std::string text) : text_(std::move(text)) {}

  std::string text_;
};

}  // namespace mirn
