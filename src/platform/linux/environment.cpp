#include "platform/environment.h"

#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include "platform/files.h"
#include "platform/linux/os_error.h"

namespace mirn::platform {
namespace {

std::vector<std::string> read_command_line() {
  std::vector<std::string> arguments;
  auto file = File::open(Path("/proc/self/cmdline"), OpenMode::kRead);
  if (!file) return arguments;
  std::string bytes;
  std::array<char, 4096> buffer;
  while (const auto count = file->read(buffer).value_or(0)) bytes.append(buffer.data(), count);
  // Each argument ends with a zero byte, an empty one included.
  for (std::size_t start = 0; start < bytes.size();) {
    const auto end = std::min(bytes.find('\0', start), bytes.size());
    arguments.push_back(bytes.substr(start, end - start));
    start = end + 1;
  }
  return arguments;
}

}  // namespace

void prepare_process(std::string_view) {
  // A reader that went away must give a write error, not end the launcher.
  signal(SIGPIPE, SIG_IGN);
}

const std::vector<std::string>& command_line() {
  static const auto arguments = read_command_line();
  return arguments;
}

Result<Path> executable_path() {
  std::string target(256, '\0');
  for (;;) {
    const auto length = readlink("/proc/self/exe", target.data(), target.size());
    if (length < 0) return os_failure();
    if (static_cast<std::size_t>(length) < target.size()) {
      target.resize(static_cast<std::size_t>(length));
      return Path(std::move(target));
    }
    target.resize(target.size() * 2);
  }
}

ProcessId current_process_id() { return static_cast<ProcessId>(getpid()); }

std::optional<std::string> environment_variable(std::string_view name) {
  // Nothing sets variables once other threads run.
  const char* value = getenv(std::string(name).c_str());  // NOLINT(concurrency-mt-unsafe)
  return value ? std::optional<std::string>(value) : std::nullopt;
}

void set_environment_variable(std::string_view name, std::optional<std::string_view> value) {
  if (value) {
    setenv(std::string(name).c_str(), std::string(*value).c_str(), 1);  // NOLINT(concurrency-mt-unsafe)
  } else {
    unsetenv(std::string(name).c_str());  // NOLINT(concurrency-mt-unsafe)
  }
}

void exit_process(int code) {
  fflush(nullptr);
  _exit(code);
}

}  // namespace mirn::platform
