#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"

namespace mirn {

/// Lower-case, two digits a byte.
std::string to_hex(std::string_view bytes);

/// The standard alphabet, with padding.
std::string encode_base64(std::string_view bytes);

/// Nothing when the text holds anything but the standard alphabet and its padding, which may be left out.
std::optional<std::string> decode_base64(std::string_view text);

/// The same, but padding is required where a group is short, and a failure says where: "Invalid symbol {byte},
/// offset {n}.", "Invalid last symbol {byte}, offset {n}.", "Invalid input length: {n}" or "Invalid padding".
Result<std::string> decode_base64_strictly(std::string_view text);

/// One path segment or query value: ASCII letters, digits and "-._~" stay, every other byte becomes `%XX` in upper
/// case, a blank too. Query components of the mod services write a blank as '+', which this never does.
std::string percent_encode(std::string_view text);

/// For query values: like `percent_encode`, but a blank becomes '+'.
std::string url_encode_component(std::string_view text);

/// Turns each `%XX` into its byte and leaves everything else, '+' included. The result is valid UTF-8.
std::string decode_url_path(std::string_view path);

}  // namespace mirn
