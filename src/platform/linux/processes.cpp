#include "platform/processes.h"

#include <dirent.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <charconv>
#include <map>
#include <memory>

#include "platform/files.h"
#include "platform/linux/os_error.h"

namespace mirn::platform {
namespace {

struct ProcessStat {
  ProcessId parent_id = 0;
  std::string name;
  std::uint64_t user_ticks = 0;
  std::uint64_t system_ticks = 0;
  std::uint64_t start_ticks = 0;
  std::uint64_t resident_pages = 0;
};

Result<std::string> read_proc_file(ProcessId id, std::string_view leaf) {
  auto file = File::open(Path(fmt::format("/proc/{}/{}", id, leaf)), OpenMode::kRead);
  // A process that has gone takes its folder with it.
  if (!file) return file.error().code == ENOENT ? os_failure(ESRCH) : Failure(file.error());
  std::string bytes;
  std::array<char, 1024> buffer;
  while (const auto count = TRY(file->read(buffer))) bytes.append(buffer.data(), count);
  return bytes;
}

// The name stands in parentheses and may hold blanks and parentheses itself, so the fields follow the last ')'.
Result<ProcessStat> read_stat(ProcessId id) {
  const auto text = TRY(read_proc_file(id, "stat"));
  const auto open = text.find('(');
  const auto close = text.rfind(')');
  if (open == std::string::npos || close == std::string::npos || close < open) return os_failure(EINVAL);
  ProcessStat stat;
  stat.name = text.substr(open + 1, close - open - 1);
  // Fields counted from 1 as in proc(5); the one after the name is the third.
  std::map<int, std::uint64_t> fields;
  int field = 3;
  for (std::size_t at = close + 1; at < text.size() && field <= 24;) {
    while (at < text.size() && text[at] == ' ') ++at;
    const auto end = std::min(text.find(' ', at), text.size());
    std::uint64_t value = 0;
    std::from_chars(text.data() + at, text.data() + end, value);
    fields[field++] = value;
    at = end;
  }
  if (field <= 24) return os_failure(EINVAL);
  stat.parent_id = static_cast<ProcessId>(fields[4]);
  stat.user_ticks = fields[14];
  stat.system_ticks = fields[15];
  stat.start_ticks = fields[22];
  stat.resident_pages = fields[24];
  return stat;
}

std::vector<ProcessId> process_ids() {
  std::vector<ProcessId> ids;
  const std::unique_ptr<DIR, int (*)(DIR*)> folder(opendir("/proc"), closedir);
  if (!folder) return ids;
  // Safe on a stream that no other thread reads.
  while (const dirent* entry = readdir(folder.get())) {  // NOLINT(concurrency-mt-unsafe)
    ProcessId id = 0;
    const std::string_view name = entry->d_name;
    const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), id);
    if (error == std::errc() && end == name.data() + name.size() && id > 0) ids.push_back(id);
  }
  return ids;
}

std::map<ProcessId, ProcessStat> snapshot() {
  std::map<ProcessId, ProcessStat> processes;
  for (const auto id : process_ids()) {
    if (auto stat = read_stat(id)) processes.emplace(id, std::move(*stat));
  }
  return processes;
}

std::set<ProcessId> tree_in(const std::map<ProcessId, ProcessStat>& processes, ProcessId root) {
  std::vector<ProcessRecord> records;
  records.reserve(processes.size());
  for (const auto& [id, stat] : processes) records.push_back({id, stat.parent_id, stat.start_ticks});
  return process_tree(records, root);
}

/// Sends the signal only while the id still names the process that the snapshot saw.
int signal_if_same(ProcessId id, std::uint64_t start_ticks, int signal) {
  const Handle pidfd(syscall(SYS_pidfd_open, static_cast<pid_t>(id), 0));
  if (!pidfd) return kill(static_cast<pid_t>(id), signal);
  const auto now = read_stat(id);
  if (!now || now->start_ticks != start_ticks) {
    errno = ESRCH;
    return -1;
  }
  return static_cast<int>(syscall(SYS_pidfd_send_signal, static_cast<int>(pidfd.value()), signal, nullptr, 0));
}

}  // namespace

std::vector<ProcessEntry> list_processes() {
  std::vector<ProcessEntry> entries;
  for (auto& [id, stat] : snapshot()) {
    std::string name = std::move(stat.name);
    // The name in stat is cut at 15 bytes; the program's own file name is whole, where we may read it.
    std::array<char, 4096> target;
    const auto length = readlink(fmt::format("/proc/{}/exe", id).c_str(), target.data(), target.size());
    if (length > 0 && static_cast<std::size_t>(length) < target.size()) {
      const std::string_view path(target.data(), static_cast<std::size_t>(length));
      name = std::string(path.substr(path.rfind('/') + 1));
      constexpr std::string_view kDeleted = " (deleted)";
      if (name.ends_with(kDeleted)) name.resize(name.size() - kDeleted.size());
    }
    entries.push_back({id, stat.parent_id, std::move(name)});
  }
  return entries;
}

Result<std::uint64_t> process_creation_order(ProcessId id) { return TRY(read_stat(id)).start_ticks; }

Result<std::int64_t> process_start_unix_ms(ProcessId /*id*/) {
  return fail("process start times are not available on Linux");
}

Result<ProcessUsage> process_usage(ProcessId id) {
  const auto stat = TRY(read_stat(id));
  const auto ticks_per_second = static_cast<std::uint64_t>(sysconf(_SC_CLK_TCK));
  const auto page_bytes = static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
  return ProcessUsage{
      .resident_bytes = stat.resident_pages * page_bytes,
      .processor_time = std::chrono::nanoseconds((stat.user_ticks + stat.system_ticks) * 1'000'000'000 /
                                                 std::max<std::uint64_t>(ticks_per_second, 1)),
  };
}

std::set<ProcessId> process_parent_map(ProcessId root) { return tree_in(snapshot(), root); }

Result<void> kill_process_tree(ProcessId root) {
  // A member could start a process between the snapshot and its end, so the tree is stopped first and looked at
  // again until it stands still.
  std::map<ProcessId, std::uint64_t> stopped;
  for (int round = 0; round < 5; ++round) {
    const auto processes = snapshot();
    bool grew = false;
    for (const auto id : tree_in(processes, root)) {
      const auto process = processes.find(id);
      if (process == processes.end() || stopped.contains(id)) continue;
      stopped.emplace(id, process->second.start_ticks);
      // Stopping ourselves would leave nobody to send the end.
      if (id != static_cast<ProcessId>(getpid()))
        std::ignore = signal_if_same(id, process->second.start_ticks, SIGSTOP);
      grew = true;
    }
    if (!grew) break;
  }
  for (const auto& [id, start] : stopped) {
    if (id != root) std::ignore = signal_if_same(id, start, SIGKILL);
  }
  const auto leader = stopped.find(root);
  if (leader == stopped.end()) return os_failure(ESRCH);
  if (signal_if_same(root, leader->second, SIGKILL) != 0) return os_failure();
  return {};
}

}  // namespace mirn::platform
