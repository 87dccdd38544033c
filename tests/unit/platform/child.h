#pragma once

#include <string>
#include <vector>

#include "platform/machine.h"
#include "platform/subprocess.h"
#include "support/support.h"

namespace mirn {

/// The test child, which lies beside the test program.
inline Path test_child_program() {
  const auto self = must(platform::executable_path());
  return must(self.parent().child("test-child" + self.extension()));
}

inline platform::Command child_command(std::vector<std::string> arguments) {
  return {.program = test_child_program(), .arguments = std::move(arguments)};
}

/// One line without its end, or empty once the stream has ended.
inline std::string read_line(platform::File& file) {
  std::string line;
  char c = 0;
  while (must(file.read({&c, 1})) == 1 && c != '\n') line += c;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

inline std::string read_all(platform::File& file) {
  std::string bytes;
  must(read_chunks(file, [&](std::string_view chunk) {
    bytes += chunk;
    return Result<void>();
  }));
  return bytes;
}

/// Starts "tree depth" and returns it with the ids of the whole tree, root first.
inline std::pair<platform::Subprocess, std::vector<platform::ProcessId>> start_tree(int depth, platform::JobMode job) {
  auto command = child_command({"tree", std::to_string(depth)});
  command.output = platform::Stream::kPipe;
  command.job = job;
  auto started = must(platform::spawn(command));
  std::vector<platform::ProcessId> ids;
  for (int level = 0; level <= depth; ++level) {
    ids.push_back(static_cast<platform::ProcessId>(integer_at(json(read_line(started.output)), "pid")));
  }
  return {std::move(started), ids};
}

/// Whether the process has ended within the time, or was gone already.
inline bool ends_within(platform::ProcessId id, std::chrono::milliseconds time = std::chrono::seconds(5)) {
  auto process = platform::open_process(id);
  return !process || (*process)->wait_for(time).has_value();
}

/// What `Process::terminate` leaves as the exit code.
inline std::uint32_t terminated_code() { return platform::game_target().os_name == "windows" ? 1 : 128 + 9; }

}  // namespace mirn
