#pragma once

#include <span>
#include <string>
#include <string_view>

#include "base/path.h"

namespace mirn {

/// `download_file` for a caller that holds the target's `PathLock` already.
Result<void> fetch_file(std::string_view url, const Path& path, std::string_view sha1);
/// The same for a file that must match one of `sha1s`; none accepts any content.
Result<void> fetch_file_matching(std::string_view url, const Path& path, std::span<const std::string> sha1s);

}  // namespace mirn
