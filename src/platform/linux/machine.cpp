#include "platform/machine.h"

#include <sched.h>
#include <sys/sysinfo.h>
#include <time.h>
#include <unistd.h>

#include <charconv>
#include <optional>
#include <thread>

#include "platform/files.h"

namespace mirn::platform {
namespace {

/// A line of /proc/meminfo such as "MemAvailable:   123 kB", in bytes.
std::optional<std::uint64_t> meminfo_value(std::string_view text, std::string_view key) {
  const auto at = text.find(key);
  if (at == std::string_view::npos) return std::nullopt;
  auto rest = text.substr(at + key.size());
  rest.remove_prefix(std::min(rest.find_first_not_of(' '), rest.size()));
  std::uint64_t kilobytes = 0;
  if (std::from_chars(rest.data(), rest.data() + rest.size(), kilobytes).ec != std::errc()) return std::nullopt;
  return kilobytes * 1024;
}

}  // namespace

const GameTarget& game_target() { return kLinuxTarget; }
const EncoderTarget& encoder_target() { return kLinuxEncoder; }

MemoryStatus memory_status() {
  auto file = File::open(Path("/proc/meminfo"), OpenMode::kRead);
  if (!file) return {};
  std::array<char, 8192> buffer;
  std::string text;
  while (const auto count = file->read(buffer).value_or(0)) text.append(buffer.data(), count);
  return {meminfo_value(text, "MemTotal:").value_or(0), meminfo_value(text, "MemAvailable:").value_or(0)};
}

unsigned processor_count() {
  // The processors this process may run on, as the Windows count of the process's group.
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0) return static_cast<unsigned>(CPU_COUNT(&set));
  return std::max(std::thread::hardware_concurrency(), 1U);
}

std::chrono::milliseconds time_since_boot() {
  timespec now{};
  clock_gettime(CLOCK_BOOTTIME, &now);
  return std::chrono::seconds(now.tv_sec) + std::chrono::milliseconds(now.tv_nsec / 1'000'000);
}

std::chrono::seconds local_time_offset(std::int64_t unix_ms) {
  const time_t seconds = static_cast<time_t>(unix_ms / 1000);
  tm local{};
  if (!localtime_r(&seconds, &local)) return {};
  return std::chrono::seconds(local.tm_gmtoff);
}

// Linux has no throttle for a whole process that children would not inherit; the idle launcher sleeps anyway.
void set_power_saving(bool) {}

}  // namespace mirn::platform
