#include "platform/processes.h"

#include <windows.h>
// After windows.h, which these need.
#include <psapi.h>
#include <tlhelp32.h>

#include <map>

#include "platform/win32/handles.h"
#include "platform/win32/os_error.h"
#include "platform/win32/wide.h"

namespace mirn::platform {
namespace {

std::uint64_t ticks_of(FILETIME time) { return (std::uint64_t{time.dwHighDateTime} << 32) | time.dwLowDateTime; }

std::optional<std::uint64_t> creation_or_nothing(ProcessId id) {
  const auto order = process_creation_order(id);
  return order ? std::optional(*order) : std::nullopt;
}

}  // namespace

std::vector<ProcessEntry> list_processes() {
  const auto snapshot = owned(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  if (!snapshot) return {};
  std::vector<ProcessEntry> processes;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  for (auto more = Process32FirstW(raw(snapshot), &entry); more; more = Process32NextW(raw(snapshot), &entry))
    processes.push_back({entry.th32ProcessID, entry.th32ParentProcessID, from_wide(entry.szExeFile)});
  return processes;
}

Result<std::uint64_t> process_creation_order(ProcessId id) {
  const auto process = owned(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id));
  if (!process) return os_failure();
  FILETIME created, exited, kernel, user;
  if (!GetProcessTimes(raw(process), &created, &exited, &kernel, &user)) return os_failure();
  return ticks_of(created);
}

Result<ProcessUsage> process_usage(ProcessId id) {
  const auto process = owned(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_VM_READ, FALSE, id));
  if (!process) return os_failure();
  FILETIME created, exited, kernel, user;
  if (!GetProcessTimes(raw(process), &created, &exited, &kernel, &user)) return os_failure();
  PROCESS_MEMORY_COUNTERS memory{};
  memory.cb = sizeof memory;
  if (!GetProcessMemoryInfo(raw(process), &memory, sizeof memory)) return os_failure();
  return ProcessUsage{memory.WorkingSetSize, std::chrono::nanoseconds((ticks_of(kernel) + ticks_of(user)) * 100)};
}

std::set<ProcessId> process_parent_map(ProcessId root) {
  std::set<ProcessId> tree{root};
  const auto processes = list_processes();
  // A process whose creation time cannot be read has ended or is out of reach; it counts by its parent id alone.
  std::map<ProcessId, std::optional<std::uint64_t>> created;
  const auto creation = [&](ProcessId id) -> const std::optional<std::uint64_t>& {
    const auto known = created.find(id);
    return known != created.end() ? known->second : created.emplace(id, creation_or_nothing(id)).first->second;
  };
  for (bool grown = true; grown;) {
    grown = false;
    for (const auto& process : processes) {
      if (process.id == process.parent_id || tree.contains(process.id) || !tree.contains(process.parent_id)) continue;
      const auto& child_time = creation(process.id);
      const auto& parent_time = creation(process.parent_id);
      // The parent's id was given again to a newer process, which is not this one's parent.
      if (child_time && parent_time && *child_time < *parent_time) continue;
      tree.insert(process.id);
      grown = true;
    }
  }
  return tree;
}

Result<void> kill_process_tree(ProcessId root) {
  for (const auto id : process_parent_map(root)) {
    if (id == root) continue;
    const auto process = owned(OpenProcess(PROCESS_TERMINATE, FALSE, id));
    if (process) TerminateProcess(raw(process), 1);
  }
  const auto process = owned(OpenProcess(PROCESS_TERMINATE, FALSE, root));
  if (!process) return os_failure();
  if (!TerminateProcess(raw(process), 1)) return os_failure();
  return {};
}

}  // namespace mirn::platform
