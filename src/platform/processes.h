#pragma once

#include <chrono>
#include <set>
#include <string>
#include <vector>

#include "platform/environment.h"

// The other processes of this machine. Any thread may call these.

namespace mirn::platform {

struct ProcessEntry {
  ProcessId id = 0;
  ProcessId parent_id = 0;
  std::string executable_name;
};

struct ProcessUsage {
  std::uint64_t resident_bytes = 0;
  std::chrono::nanoseconds processor_time{};  ///< Kernel and user together.
};

/// One snapshot; empty when the system refuses it.
std::vector<ProcessEntry> list_processes();

/// A number that orders processes by their creation.
Result<std::uint64_t> process_creation_order(ProcessId id);

Result<ProcessUsage> process_usage(ProcessId id);

/// `root` and its descendants. A child older than its parent is a stranger whose parent's id was reused.
std::set<ProcessId> process_parent_map(ProcessId root);

/// Ends the descendants, then the root. Only the root's failure is reported.
Result<void> kill_process_tree(ProcessId root);

}  // namespace mirn::platform
