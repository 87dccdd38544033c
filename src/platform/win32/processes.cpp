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

std::uint64_t creation_of(HANDLE process) {
  FILETIME created, exited, kernel, user;
  return GetProcessTimes(process, &created, &exited, &kernel, &user) ? ticks_of(created) : 0;
}

/// The tree in one snapshot, with the creation times of its members.
std::pair<std::set<ProcessId>, std::map<ProcessId, std::uint64_t>> tree_with_times(ProcessId root) {
  std::vector<ProcessRecord> records;
  for (const auto& process : list_processes()) records.push_back({process.id, process.parent_id, 0});
  // Each time takes a call to the system, so only those processes are asked that belong by their parent ids alone,
  // which is the tree while all times are equal.
  const auto candidates = process_tree(records, root);
  std::map<ProcessId, std::uint64_t> created;
  for (auto& record : records) {
    if (!candidates.contains(record.id)) continue;
    // A process that cannot be asked has ended or is out of reach, and then cannot be ended either.
    record.creation_order = process_creation_order(record.id).value_or(0);
    created.emplace(record.id, record.creation_order);
  }
  return {process_tree(records, root), std::move(created)};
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
  const auto process = owned(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE, FALSE, id));
  if (!process) return os_failure();
  // An ended process stays known while anybody holds a handle; its id may be given again all the same.
  if (WaitForSingleObject(raw(process), 0) == WAIT_OBJECT_0) return os_failure(ERROR_INVALID_PARAMETER);
  FILETIME created, exited, kernel, user;
  if (!GetProcessTimes(raw(process), &created, &exited, &kernel, &user)) return os_failure();
  return ticks_of(created);
}

Result<std::int64_t> process_start_unix_ms(ProcessId id) {
  const auto process = owned(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id));
  if (!process) return os_failure();
  FILETIME created, exited, kernel, user;
  if (!GetProcessTimes(raw(process), &created, &exited, &kernel, &user)) return os_failure();
  // 100-ns steps since 1601.
  constexpr std::int64_t kUnixEpochMs = 11'644'473'600'000;
  return static_cast<std::int64_t>(ticks_of(created) / 10'000) - kUnixEpochMs;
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

std::set<ProcessId> process_parent_map(ProcessId root) { return tree_with_times(root).first; }

Result<void> kill_process_tree(ProcessId root) {
  const auto [tree, created] = tree_with_times(root);
  for (const auto id : tree) {
    if (id == root) continue;
    // Once the handle is open the id cannot pass to another process, so the time tells whether it still names
    // the one that the snapshot saw.
    const auto process = owned(OpenProcess(PROCESS_TERMINATE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id));
    if (process && creation_of(raw(process)) == created.at(id)) TerminateProcess(raw(process), 1);
  }
  const auto process = owned(OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, root));
  if (!process) return os_failure();
  if (WaitForSingleObject(raw(process), 0) == WAIT_OBJECT_0) return os_failure(ERROR_INVALID_PARAMETER);
  if (!TerminateProcess(raw(process), 1)) return os_failure();
  return {};
}

}  // namespace mirn::platform
