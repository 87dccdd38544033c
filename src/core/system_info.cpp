/*
 * Turns the physical memory and processor count that the platform layer reports into the settings'
 * system figures and a suggested game memory size.
 */
#include "core/system_info.h"

#include "platform/machine.h"

namespace mirn {
namespace {

constexpr std::uint64_t kMebibyte = 1'048'576;

}  // namespace

std::uint64_t recommended_memory_mb(std::uint64_t total_bytes) {
  const auto total_mb = total_bytes / kMebibyte;
  if (total_mb == 0) return 4096;
  if (total_mb < 7000) return 2560;
  // The first limit above the total decides: 7,900 MiB is not below 7,000 but is below 12,000, so
  // it gives 3584.
  if (total_mb < 12'000) return 3584;
  if (total_mb < 24'000) return 4096;
  if (total_mb < 48'000) return 6144;
  return 8192;
}

std::uint64_t recommended_memory_mb() { return recommended_memory_mb(platform::memory_status().total_bytes); }

SystemInfo collect_system_info() {
  return {
      .ram_mb = platform::memory_status().total_bytes / kMebibyte,
      .auto_mb = recommended_memory_mb(),
      .threads = platform::processor_count(),
  };
}

}  // namespace mirn
