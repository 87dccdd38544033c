#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/path.h"

// What the loopback UI server answers, apart from the sockets. Any thread.

namespace mirn {

/// Name and value are fixed ASCII texts or digits: request text never reaches a header.
using UiHeader = std::pair<std::string_view, std::string_view>;

/// A body that the server streams from a file, so a video is never read into memory whole.
struct UiFileBody {
  Path path;
  std::uint64_t offset = 0;
  std::uint64_t length = 0;
};

struct UiAnswer {
  int status = 200;
  std::vector<UiHeader> headers;
  std::string body;
  std::optional<UiFileBody> file;  ///< In place of `body`.
  std::string content_range;       ///< The Content-Range header's value, when there is one.
};

inline UiHeader ui_header(std::string_view name, std::string_view value) { return {name, value}; }

/// `host` is the first Host field of the request, if there is one; `target` the request target as sent.
/// Refuses any Host other than 127.0.0.1 or localhost with our `port`, before it looks at anything else. `range` is
/// the Range header, empty without one.
UiAnswer handle_ui_request(std::optional<std::string_view> host, std::string_view target, std::uint16_t port,
                           std::string_view range = {});

}  // namespace mirn
