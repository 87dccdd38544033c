/*
 * Decides which outside names may become part of a path. Both checks rest on is_plain_name:
 * FileName applies it to the whole text, RelativePath to each piece between separators, and the
 * private constructors run only after it has passed.
 */
#include "base/names.h"

#include <algorithm>
#include <array>

#include "base/text.h"

namespace mirn {
namespace {

constexpr auto kDevices = std::to_array<std::string_view>({"con", "prn", "aux", "nul", "conin$", "conout$"});

// Without the cast, bytes of non-ASCII UTF-8 would be negative where char is signed, and would
// count as control characters.
bool is_forbidden_char(char c) {
  return static_cast<unsigned char>(c) < ' ' || std::string_view(R"(/\:*?"<>|)").find(c) != std::string_view::npos;
}

// Windows opens the device whatever extension follows, and reads superscript digits as digits.
bool is_device_name(std::string_view name) {
  const auto stem = to_lower_ascii(trim_end(name.substr(0, name.find('.'))));
  if (std::ranges::find(kDevices, stem) != kDevices.end()) return true;
  if (!stem.starts_with("com") && !stem.starts_with("lpt")) return false;
  const auto number = stem.substr(3);
  // "com1" is a device, "com10" is not. The superscripts take two bytes each in UTF-8, so they are
  // compared as texts.
  return (number.size() == 1 && is_ascii_digit(number[0])) || number == "¹" || number == "²" || number == "³";
}

bool is_plain_name(std::string_view name) {
  // Windows drops trailing dots and blanks, which also covers "." and "..".
  return !name.empty() && !name.ends_with('.') && !name.ends_with(' ') &&
         std::ranges::none_of(name, is_forbidden_char) && !is_device_name(name);
}

}  // namespace

Result<FileName> FileName::check(std::string_view text) {
  if (!is_plain_name(text)) return fail("unsafe file name \"{}\"", to_valid_utf8(text));
  return FileName(text);
}

Result<RelativePath> RelativePath::check(std::string_view text) {
  const auto slashed = replace_all(text, "\\", "/");
  std::vector<std::string> names;
  for (const auto piece : split(slashed, '/')) {
    // ".." is kept on purpose, for is_plain_name to refuse. "a//./b\c" becomes "a/b/c".
    if (!piece.empty() && piece != ".") names.emplace_back(piece);
  }
  // The leading separator is looked for in the whole text, because its empty piece was dropped
  // above.
  if (slashed.starts_with('/') || names.empty() || !std::ranges::all_of(names, is_plain_name)) {
    return fail("unsafe path \"{}\"", to_valid_utf8(text));
  }
  return RelativePath(join(names, "/"));
}

}  // namespace mirn
