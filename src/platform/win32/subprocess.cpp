#include "platform/subprocess.h"

#include <windows.h>

#include <algorithm>
#include <array>
#include <mutex>

#include "base/text.h"
#include "platform/win32/command_line.h"
#include "platform/win32/handles.h"
#include "platform/win32/os_error.h"
#include "platform/win32/wide.h"

namespace mirn::platform {
namespace {

DWORD milliseconds_of(std::chrono::milliseconds timeout) {
  return static_cast<DWORD>(std::clamp<std::int64_t>(timeout.count(), 0, INFINITE - 1));
}

class WinProcess final : public Process {
 public:
  WinProcess(Handle handle, ProcessId id) : handle_(std::move(handle)), id_(id) {}

  ProcessId id() const override { return id_; }

  std::optional<std::uint32_t> wait_for(std::chrono::milliseconds timeout) override {
    return wait_milliseconds(milliseconds_of(timeout));
  }

  Result<std::uint32_t> wait_for_exit() override {
    if (WaitForSingleObject(raw(handle_), INFINITE) == WAIT_FAILED) return os_failure(GetLastError());
    DWORD code = 1;
    if (!GetExitCodeProcess(raw(handle_), &code)) return os_failure(GetLastError());
    return code;
  }

  Result<void> terminate() override {
    if (TerminateProcess(raw(handle_), 1)) return {};
    const auto code = GetLastError();
    // Ending a process that has ended already is no failure.
    if (WaitForSingleObject(raw(handle_), 0) == WAIT_OBJECT_0) return {};
    return os_failure(code);
  }

 private:
  std::optional<std::uint32_t> wait_milliseconds(DWORD timeout) {
    if (WaitForSingleObject(raw(handle_), timeout) != WAIT_OBJECT_0) return std::nullopt;
    DWORD code = 1;
    GetExitCodeProcess(raw(handle_), &code);
    return code;
  }

  Handle handle_;
  ProcessId id_;
};

class WinJob final : public Job {
 public:
  explicit WinJob(Handle handle) : handle_(std::move(handle)) {}

  Result<void> terminate() override {
    if (!TerminateJobObject(raw(handle_), 1)) return os_failure();
    return {};
  }

 private:
  Handle handle_;
};

Result<Handle> create_job(JobMode mode) {
  auto job = owned(CreateJobObjectW(nullptr, nullptr));
  if (!job) return os_failure();
  if (mode == JobMode::kEndsWithLauncher) {
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (!SetInformationJobObject(raw(job), JobObjectExtendedLimitInformation, &limits, sizeof limits))
      return os_failure();
  }
  return job;
}

/// The ends of the three streams: the child's, which it inherits, and ours.
struct Streams {
  std::array<Handle, 3> child;
  std::array<Handle, 3> ours;
};

Result<Handle> open_null(bool for_reading) {
  SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
  auto handle = owned(CreateFileW(L"NUL", for_reading ? GENERIC_READ : GENERIC_WRITE,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable, OPEN_EXISTING, 0, nullptr));
  if (!handle) return os_failure();
  return handle;
}

Result<void> open_stream(Stream kind, bool child_reads, Handle& child, Handle& ours) {
  if (kind == Stream::kNull) {
    child = TRY(open_null(child_reads));
    return {};
  }
  HANDLE read_end = nullptr;
  HANDLE write_end = nullptr;
  if (!CreatePipe(&read_end, &write_end, nullptr, 64 * 1024)) return os_failure();
  auto reading = owned(read_end);
  auto writing = owned(write_end);
  child = std::move(child_reads ? reading : writing);
  ours = std::move(child_reads ? writing : reading);
  if (!SetHandleInformation(raw(child), HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT)) return os_failure();
  return {};
}

Result<Streams> open_streams(const Command& command) {
  Streams streams;
  TRY(open_stream(command.input, true, streams.child[0], streams.ours[0]));
  TRY(open_stream(command.output, false, streams.child[1], streams.ours[1]));
  TRY(open_stream(command.error, false, streams.child[2], streams.ours[2]));
  return streams;
}

bool same_name(std::wstring_view a, std::wstring_view b) {
  return a.size() == b.size() && CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(),
                                                      static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

/// The launcher's environment with the command's on top, as the system wants it: "NAME=value" pieces, each ended
/// by a NUL, and a NUL after the last.
std::wstring environment_block(const Command& command) {
  std::vector<std::pair<std::wstring, std::wstring>> variables;
  const std::unique_ptr<wchar_t, decltype(&FreeEnvironmentStringsW)> strings(GetEnvironmentStringsW(),
                                                                             FreeEnvironmentStringsW);
  for (auto entry = strings.get(); entry && *entry; entry += wcslen(entry) + 1) {
    const std::wstring_view text = entry;
    // Names such as "=C:" start with the separator; they belong to the system and pass on unchanged.
    const auto separator = text.find(L'=', 1);
    if (separator == std::wstring_view::npos) continue;
    variables.emplace_back(text.substr(0, separator), text.substr(separator + 1));
  }
  for (const auto& [name, value] : command.environment) {
    const auto wide_name = to_wide(name);
    const auto known =
        std::ranges::find_if(variables, [&](const auto& pair) { return same_name(pair.first, wide_name); });
    if (known != variables.end()) {
      known->second = to_wide(value);
    } else {
      variables.emplace_back(wide_name, to_wide(value));
    }
  }
  std::wstring block;
  for (const auto& [name, value] : variables) block += name + L"=" + value + L'\0';
  return block + L'\0';
}

DWORD priority_class(Priority priority) {
  switch (priority) {
    case Priority::kBelowNormal:
      return BELOW_NORMAL_PRIORITY_CLASS;
    case Priority::kAboveNormal:
      return ABOVE_NORMAL_PRIORITY_CLASS;
    case Priority::kIdle:
      return IDLE_PRIORITY_CLASS;
    case Priority::kNormal:
      break;
  }
  // Windows hands the idle class down to children, and the launcher idles while it is minimised.
  return NORMAL_PRIORITY_CLASS;
}

/// Owns the attribute list that names the only handles the child may inherit.
class InheritedHandles {
 public:
  explicit InheritedHandles(std::vector<HANDLE> handles) : handles_(std::move(handles)) {}
  ~InheritedHandles() {
    if (ready_) DeleteProcThreadAttributeList(list());
  }

  Result<LPPROC_THREAD_ATTRIBUTE_LIST> prepare() {
    SIZE_T size = 0;
    InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    storage_.resize(size);
    if (!InitializeProcThreadAttributeList(list(), 1, 0, &size)) return os_failure();
    ready_ = true;
    if (!handles_.empty() && !UpdateProcThreadAttribute(list(), 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handles_.data(),
                                                        handles_.size() * sizeof(HANDLE), nullptr, nullptr))
      return os_failure();
    return list();
  }

 private:
  LPPROC_THREAD_ATTRIBUTE_LIST list() { return reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage_.data()); }

  std::vector<HANDLE> handles_;
  std::vector<char> storage_;
  bool ready_ = false;
};

// A system that ignores the handle list hands every inheritable handle to the child. The child's ends are
// inheritable only while this is held, so that no other spawn's child can take them.
std::mutex spawning;

constexpr int kStartAttempts = 3;

Result<PROCESS_INFORMATION> create_process(const Command& command, Streams& streams) {
  // A console of its own shows what the program writes, unless that goes into a pipe.
  const bool redirect = !command.show_console || command.input == Stream::kPipe || command.output == Stream::kPipe ||
                        command.error == Stream::kPipe;
  std::vector<HANDLE> inherited;
  if (redirect) {
    for (const auto& handle : streams.child) inherited.push_back(raw(handle));
  }
  InheritedHandles handles(inherited);

  STARTUPINFOEXW startup{};
  startup.StartupInfo.cb = sizeof startup;
  startup.lpAttributeList = TRY(handles.prepare());
  if (redirect) {
    startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    startup.StartupInfo.hStdInput = raw(streams.child[0]);
    startup.StartupInfo.hStdOutput = raw(streams.child[1]);
    startup.StartupInfo.hStdError = raw(streams.child[2]);
  }

  DWORD flags =
      EXTENDED_STARTUPINFO_PRESENT | CREATE_UNICODE_ENVIRONMENT | CREATE_SUSPENDED | priority_class(command.priority);
  flags |= command.show_console ? CREATE_NEW_CONSOLE : CREATE_NO_WINDOW;
  const auto program = to_wide(command.program.text());
  const auto directory = to_wide(command.directory.text());
  auto environment = command.environment.empty() ? std::wstring() : environment_block(command);

  const auto start = [&](DWORD extra) -> std::optional<PROCESS_INFORMATION> {
    // Wine reports a child that died while it was still being set up, before any code of its own ran, as an
    // internal error. Nothing of it is left, so it is started again.
    for (int attempt = 0; attempt < kStartAttempts; ++attempt) {
      // The system may write into the command line, so each try gets a fresh one.
      auto line = build_command_line(command);
      PROCESS_INFORMATION created{};
      if (CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, redirect, flags | extra,
                         environment.empty() ? nullptr : environment.data(),
                         directory.empty() ? nullptr : directory.c_str(), &startup.StartupInfo, &created))
        return created;
      if (GetLastError() != ERROR_INTERNAL_ERROR) break;
    }
    return std::nullopt;
  };
  // A launcher that was itself started inside a job, by a terminal say, would take the game down with it.
  if (command.job == JobMode::kOutlivesLauncher) {
    if (const auto created = start(CREATE_BREAKAWAY_FROM_JOB)) return *created;
    if (GetLastError() != ERROR_ACCESS_DENIED) return os_failure();
  }
  if (const auto created = start(0)) return *created;
  return os_failure();
}

}  // namespace

Result<Subprocess> spawn(const Command& command) {
  Handle job;
  if (command.job != JobMode::kNone)
    job = TRY(create_job(command.job).map_error(prefixed("could not protect the game process group: ")));

  auto streams = TRY(open_streams(command));
  PROCESS_INFORMATION created;
  {
    const std::lock_guard lock(spawning);
    created = TRY(create_process(command, streams));
    for (auto& handle : streams.child) handle.close();
  }
  auto process = owned(created.hProcess);
  const auto thread = owned(created.hThread);

  // The child must be inside its job before it runs, or a grandchild that it starts at once could escape.
  if (job && !AssignProcessToJobObject(raw(job), raw(process))) {
    const auto error = os_error();
    TerminateProcess(raw(process), 1);
    return Failure(prefixed("could not protect the game process group: ")(error));
  }
  ResumeThread(raw(thread));

  Subprocess subprocess;
  subprocess.process = std::make_shared<WinProcess>(std::move(process), created.dwProcessId);
  if (job) subprocess.job = std::make_shared<WinJob>(std::move(job));
  subprocess.input = File(std::move(streams.ours[0]));
  subprocess.output = File(std::move(streams.ours[1]));
  subprocess.error = File(std::move(streams.ours[2]));
  return subprocess;
}

Result<std::shared_ptr<Process>> open_process(ProcessId id) {
  auto handle = owned(OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id));
  // Some processes of the user may be watched but not ended.
  if (!handle && GetLastError() == ERROR_ACCESS_DENIED)
    handle = owned(OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id));
  if (!handle) return os_failure();
  return std::shared_ptr<Process>(std::make_shared<WinProcess>(std::move(handle), id));
}

}  // namespace mirn::platform
