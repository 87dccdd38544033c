#pragma once

#include <chrono>
#include <set>
#include <span>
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

/// What a snapshot knows of one process, for finding trees.
struct ProcessRecord {
  ProcessId id = 0;
  ProcessId parent_id = 0;
  std::uint64_t creation_order = 0;  ///< As `process_creation_order` gives it.
};

/// `root` and its descendants among `processes`. A child created before its parent is a stranger whose parent's id
/// was reused, and so is not counted, nor is any child of a parent that the snapshot lacks.
std::set<ProcessId> process_tree(std::span<const ProcessRecord> processes, ProcessId root);

/// One snapshot; empty when the system refuses it.
std::vector<ProcessEntry> list_processes();

/// A number that orders processes by their creation.
Result<std::uint64_t> process_creation_order(ProcessId id);

Result<ProcessUsage> process_usage(ProcessId id);

/// When the process was created, in Unix milliseconds. Windows only: Linux says that it cannot tell.
Result<std::int64_t> process_start_unix_ms(ProcessId id);

/// `root` and its descendants in one snapshot, by `process_tree`.
std::set<ProcessId> process_parent_map(ProcessId root);

/// Ends the descendants, then the root. Only the root's failure is reported.
Result<void> kill_process_tree(ProcessId root);

}  // namespace mirn::platform
