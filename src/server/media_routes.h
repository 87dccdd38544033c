#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "server/ui_request.h"

// The routes that turn the player's skins, capes, screenshots, clips, replays and Frames into addresses for the page.
// Each gets the decoded path after its prefix; a miss is answered "not found".

namespace mirn {

/// Nothing when `path` has none of these routes' prefixes. `range` is the request's Range header, or empty.
std::optional<UiAnswer> media_route(std::string_view path, std::string_view range);

struct ByteRange {
  std::uint64_t first = 0;
  std::uint64_t length = 0;
};

/// The one range of a "bytes=" header for a file of `size` bytes: nothing for the whole file (no header, another
/// unit, or a form that does not read), a range, or a range of length 0 when none of it lies in the file. An open
/// end gives at most 4 MiB.
std::optional<ByteRange> byte_range(std::string_view header, std::uint64_t size);

}  // namespace mirn
