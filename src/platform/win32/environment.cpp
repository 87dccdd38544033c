#include "platform/environment.h"

#include <winsock2.h>
// After winsock2.h, which must come before windows.h.
#include <windows.h>
// After windows.h, which these need.
#include <fcntl.h>
#include <io.h>
#include <shellapi.h>
#include <shobjidl.h>
#include <stdlib.h>

#include <cstdio>

#include "platform/win32/os_error.h"
#include "platform/win32/wide.h"

namespace mirn::platform {
namespace {

std::vector<std::string> read_command_line() {
  int count = 0;
  const auto arguments = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> list;
  for (int i = 0; arguments && i < count; ++i) list.push_back(from_wide(arguments[i]));
  LocalFree(arguments);
  return list;
}

}  // namespace

void prepare_process(std::string_view application_id) {
  WSADATA sockets;
  WSAStartup(MAKEWORD(2, 2), &sockets);
  // No dialog of the system for a missing disk or a crash: the launcher reports those itself.
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
  // Bytes pass through the standard streams unchanged, as on Linux.
  for (const auto stream : {0, 1, 2}) _setmode(stream, _O_BINARY);
  std::ignore = SetCurrentProcessExplicitAppUserModelID(to_wide(application_id).c_str());
  command_line();
}

const std::vector<std::string>& command_line() {
  static const auto arguments = read_command_line();
  return arguments;
}

Result<Path> executable_path() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const auto size = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (size == 0) return os_failure();
    if (size < path.size()) return Path(without_long_prefix({path.data(), size}));
    path.resize(path.size() * 2);
  }
}

ProcessId current_process_id() { return GetCurrentProcessId(); }

std::optional<std::string> environment_variable(std::string_view name) {
  const auto wide_name = to_wide(name);
  std::wstring value(256, L'\0');
  for (;;) {
    SetLastError(ERROR_SUCCESS);
    const auto size = GetEnvironmentVariableW(wide_name.c_str(), value.data(), static_cast<DWORD>(value.size()));
    if (size == 0) {
      if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
      return std::string();
    }
    if (size < value.size()) return from_wide({value.data(), size});
    value.resize(size);
  }
}

void set_environment_variable(std::string_view name, std::optional<std::string_view> value) {
  const auto wide_name = to_wide(name);
  const auto wide_value = value ? std::optional(to_wide(*value)) : std::nullopt;
  SetEnvironmentVariableW(wide_name.c_str(), wide_value ? wide_value->c_str() : nullptr);
  // The C library keeps a copy of its own, which libraries read through getenv. It cannot hold an empty value.
  _wputenv_s(wide_name.c_str(), wide_value ? wide_value->c_str() : L"");
  if (wide_value && wide_value->empty()) SetEnvironmentVariableW(wide_name.c_str(), L"");
}

void exit_process(int code) {
  std::fflush(nullptr);
  _exit(code);
}

}  // namespace mirn::platform
