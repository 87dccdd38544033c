/*
 * Turns raw process output into clean text lines, with the unfinished one held between feed calls
 * until finish, and typed text into server commands.
 */
#include "hosting/server_console.h"

#include <fmt/format.h>

#include "base/text.h"

namespace mirn {

void ConsoleRing::push(std::string line) {
  lines_.push_back(std::move(line));
  while (lines_.size() > capacity_) lines_.pop_front();
}

void ConsoleLineSplitter::feed(std::string_view bytes) {
  while (!bytes.empty()) {
    const auto end = bytes.find('\n');
    // Without a line feed the whole rest is appended: "ab" and then "c\nd" emit "abc" and leave
    // "d" pending.
    pending_.append(bytes.substr(0, end));
    // A character cut here turns into replacement characters on both sides: the cap matters more.
    while (pending_.size() > max_bytes_) {
      emit(std::string_view(pending_).substr(0, max_bytes_));
      pending_.erase(0, max_bytes_);
    }
    if (end == std::string_view::npos) return;
    bytes.remove_prefix(end + 1);
    emit(pending_);
    pending_.clear();
  }
}

void ConsoleLineSplitter::finish() {
  if (pending_.empty()) return;
  emit(pending_);
  pending_.clear();
}

void ConsoleLineSplitter::emit(std::string_view bytes) {
  while (bytes.ends_with('\r')) bytes.remove_suffix(1);
  sink_(to_valid_utf8(bytes));
}

bool is_server_ready_line(std::string_view line) {
  return contains(line, "Done (") && contains(line, "For help, type");
}

std::string server_command_text(std::string_view typed) {
  auto text = trim(typed);
  while (text.starts_with('/')) text.remove_prefix(1);
  // The second trim serves input such as "/ say hi", which becomes "say hi".
  return std::string(trim(text));
}

std::string server_exit_line(std::uint32_t exit_code) {
  if (exit_code == 0) return "[Launcher] Server stopped";
  // The cast shows high codes as negative numbers: 0xFFFFFFFF prints as -1.
  return fmt::format("[Launcher] Server stopped: exit status {}", static_cast<std::int32_t>(exit_code));
}

}  // namespace mirn
