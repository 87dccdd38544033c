/*
 * Takes paths apart and joins them as plain text, without asking the file system. The parts all
 * hang on name_start, the index just after the last separator.
 */
#include "base/path.h"

#include <filesystem>

namespace mirn {
namespace {

constexpr auto kSeparator = static_cast<char>(std::filesystem::path::preferred_separator);
constexpr bool kHasDrives = kSeparator == '\\';

// Windows takes both; elsewhere the two are the same.
bool is_separator(char c) { return c == '/' || (kHasDrives && c == '\\'); }

bool is_bare_drive(std::string_view text) { return kHasDrives && text.size() == 2 && text[1] == ':'; }

// 0 without a separator, and the full length when the text ends with one, which makes the name
// empty.
std::size_t name_start(std::string_view text) {
  auto start = text.size();
  while (start > 0 && !is_separator(text[start - 1])) --start;
  return start;
}

}  // namespace

Result<Path> Path::child(std::string_view name) const { return *this / TRY(FileName::check(name)); }

Result<Path> Path::descendant(std::string_view path) const { return *this / TRY(RelativePath::check(path)); }

Path Path::with_suffix(FixedName suffix) const { return Path(text_ + std::string(suffix.text)); }

Path Path::with_extension(FixedName extension) const {
  // The parameter hides the method, hence this->. Without an extension nothing is cut and the new
  // one is just added.
  return Path(text_.substr(0, text_.size() - this->extension().size())).with_suffix(extension);
}

Path Path::parent() const {
  const auto start = name_start(text_);
  if (start == 0) return {};
  const auto folder = text_.substr(0, start - 1);
  // A root keeps its separator: "/a" gives "/" and not an empty path, and on Windows "C:\a" gives
  // "C:\", as "C:" alone means the drive's current folder.
  const bool is_root = folder.empty() || is_bare_drive(folder);
  return Path(is_root ? text_.substr(0, start) : folder);
}

std::string Path::name() const { return text_.substr(name_start(text_)); }

std::string Path::stem() const {
  const auto whole = name();
  return whole.substr(0, whole.size() - extension().size());
}

std::string Path::extension() const {
  const auto dot = text_.rfind('.');
  // A dot before the name belongs to a folder, as in "a.b/c", and one at its start marks a hidden
  // file.
  return dot == std::string::npos || dot <= name_start(text_) ? std::string() : text_.substr(dot);
}

Path Path::joined(std::string_view relative) const {
  auto text = text_;
  // "C:" gets no separator, which would turn a path relative to the drive's current folder into
  // one from its root.
  if (!text.empty() && !is_separator(text.back()) && !is_bare_drive(text)) text += kSeparator;
  for (const auto c : relative) text += c == '/' ? kSeparator : c;
  return Path(std::move(text));
}

}  // namespace mirn
