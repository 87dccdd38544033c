#pragma once

#include <string_view>

#include "base/path.h"

namespace mirn {

/// `download_file` for a caller that holds the target's `PathLock` already.
Result<void> fetch_file(std::string_view url, const Path& path, std::string_view sha1);

}  // namespace mirn
