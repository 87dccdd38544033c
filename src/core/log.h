#pragma once

#include <string_view>

#include "base/path.h"

namespace mirn {

/// Empties the file and makes it this process's log. The first call that succeeds wins; a failure means no log.
void open_log_file(const Path& file);

/// Appends one line with a UTC time stamp, unbuffered. Any thread; does nothing before the log is open.
void log_line(std::string_view text);

template <class First, class... Rest>
void log_line(fmt::format_string<First, Rest...> format, First&& first, Rest&&... rest) {
  log_line(fmt::format(format, std::forward<First>(first), std::forward<Rest>(rest)...));
}

}  // namespace mirn
