#pragma once

#include <optional>
#include <string_view>

#include "server/ui_request.h"

// The routes that turn the player's skins and capes into addresses for the page's images. Each gets the decoded
// path after its prefix; a miss is answered "not found".

namespace mirn {

/// Nothing when `path` has none of these routes' prefixes.
std::optional<UiAnswer> media_route(std::string_view path);

}  // namespace mirn
