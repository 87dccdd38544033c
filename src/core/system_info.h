#pragma once

#include <cstdint>

#include "base/record.h"

namespace mirn {

/// What the system settings show of this computer.
struct SystemInfo {
  std::uint64_t ram_mb = 0;  ///< 0 when the system does not say.
  std::uint64_t auto_mb = 0;
  std::uint64_t threads = 0;
  bool autostart = false;  ///< Whether the start-with-Windows entry exists; filled in above this layer.

  void describe(Fields& fields) {
    fields.add("ramMb", ram_mb);
    fields.add("autoMb", auto_mb);
    fields.add("threads", threads);
    fields.add("autostart", autostart);
  }
};

/// The game memory that the automatic setting gives, in MiB, for this much physical memory; 0 means unknown.
std::uint64_t recommended_memory_mb(std::uint64_t total_bytes);

/// `recommended_memory_mb` for this computer.
std::uint64_t recommended_memory_mb();

/// Never fails; any thread.
SystemInfo collect_system_info();

}  // namespace mirn
