#pragma once

#include <string>
#include <string_view>

#include "base/path.h"

// UTF-8 inside, UTF-16 at the Win32 boundary. Invalid UTF-8 or UTF-16 becomes U+FFFD.

namespace mirn::platform {

std::wstring to_wide(std::string_view text);
std::string from_wide(std::wstring_view text);

/// The path for the file functions: absolute and in the `\\?\` form, so that it may be longer than MAX_PATH.
std::wstring long_path(const Path& path);

/// Without the `\\?\` or `\\?\UNC\` in front, as the system hands such paths back.
std::string without_long_prefix(std::wstring_view path);

}  // namespace mirn::platform
