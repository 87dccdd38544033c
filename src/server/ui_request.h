#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// What the loopback UI server answers, apart from the sockets. Any thread.

namespace mirn {

/// Name and value are fixed ASCII texts or digits: request text never reaches a header.
using UiHeader = std::pair<std::string_view, std::string_view>;

struct UiAnswer {
  int status = 200;
  std::vector<UiHeader> headers;
  std::string body;
};

inline UiHeader ui_header(std::string_view name, std::string_view value) { return {name, value}; }

/// `host` is the first Host field of the request, if there is one; `target` the request target as sent.
/// Refuses any Host other than 127.0.0.1 or localhost with our `port`, before it looks at anything else.
UiAnswer handle_ui_request(std::optional<std::string_view> host, std::string_view target, std::uint16_t port);

}  // namespace mirn
