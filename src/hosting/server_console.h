#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>

// The text side of a local server's console: its output cut into lines, the ring that the page reads, the commands
// typed into it. Pure; one instance belongs to one thread or to one lock.

namespace mirn {

/// How many console lines a running server keeps.
inline constexpr std::size_t kServerConsoleLines = 600;

/// The newest `capacity` lines, oldest first.
class ConsoleRing {
 public:
  explicit ConsoleRing(std::size_t capacity = kServerConsoleLines) : capacity_(capacity) {}

  void push(std::string line);
  const std::deque<std::string>& lines() const { return lines_; }

 private:
  std::size_t capacity_;
  std::deque<std::string> lines_;
};

/// Cuts a byte stream at each line feed into valid UTF-8 lines without their trailing carriage returns. A line
/// longer than `max_bytes` is handed on in pieces, so a stream without line feeds holds no more than that.
class ConsoleLineSplitter {
 public:
  using Sink = std::function<void(std::string line)>;

  explicit ConsoleLineSplitter(Sink sink, std::size_t max_bytes = 64 * 1024)
      : sink_(std::move(sink)), max_bytes_(max_bytes) {}

  void feed(std::string_view bytes);
  /// The unfinished last line, at the end of the stream.
  void finish();

 private:
  void emit(std::string_view bytes);

  Sink sink_;
  std::size_t max_bytes_;
  std::string pending_;
};

/// The line with which the server says that it is ready.
bool is_server_ready_line(std::string_view line);

/// What reaches the server of a typed command: trimmed, without leading slashes. Empty means nothing to send.
std::string server_command_text(std::string_view typed);

/// The console's last line when the process has ended with `exit_code`.
std::string server_exit_line(std::uint32_t exit_code);

}  // namespace mirn
