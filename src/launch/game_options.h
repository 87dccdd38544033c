#pragma once

#include <string>
#include <string_view>

#include "base/json.h"

// The game's own options file of a profile. Any thread may call these.

namespace mirn {

/// A text without its line breaks; any other value as compact JSON.
std::string option_value_text(const Json& value);

/// `file` with each line whose key is in `options` given the new value, and the options it lacked appended, with
/// LF line ends and a final LF. Only keys of letters, digits, '.' and '_' are appended, so a key cannot add a line.
std::string merge_options(std::string_view file, const Json& options);

/// Merges `options` into the profile's options.txt, which is replaced whole. Fails with "missing options",
/// "unknown profile" or the file system's text.
Result<void> apply_options(const std::string& profile_id, const Json& options);

}  // namespace mirn
