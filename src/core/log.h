#pragma once

#include <string_view>

#include "base/path.h"

namespace mirn {

/// Empties the file and makes it this process's log. The first call that succeeds wins, and a later call leaves its
/// file alone; a failure means no log, and nobody is told.
void open_log_file(const Path& file);

/// Appends one line with a UTC time stamp, unbuffered, so that it is in the file on return. Any thread; does nothing
/// before the log is open; a failed write is ignored.
void log_line(std::string_view text);

template <class First, class... Rest>
void log_line(fmt::format_string<First, Rest...> format, First&& first, Rest&&... rest) {
  log_line(fmt::format(format, std::forward<First>(first), std::forward<Rest>(rest)...));
}

/// `log_line` for a thread that may have stopped while it held the log's lock: drops the line rather than wait.
void log_line_without_waiting(std::string_view text);

}  // namespace mirn
