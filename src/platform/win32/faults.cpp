#include "platform/faults.h"

#include <windows.h>

#include <csignal>
#include <cstdlib>

#include <fmt/format.h>

namespace mirn::platform {
namespace {

void (*fault_report)(std::string_view) = nullptr;

const char* name_of(DWORD code) {
  switch (code) {
    case EXCEPTION_ACCESS_VIOLATION:
      return "access violation";
    case EXCEPTION_STACK_OVERFLOW:
      return "stack overflow";
    case EXCEPTION_ILLEGAL_INSTRUCTION:
      return "illegal instruction";
    case EXCEPTION_INT_DIVIDE_BY_ZERO:
      return "integer division by zero";
    case EXCEPTION_IN_PAGE_ERROR:
      return "page could not be read";
    case EXCEPTION_PRIV_INSTRUCTION:
      return "privileged instruction";
    default:
      return "hardware exception";
  }
}

// The heap may be what broke, so the text is made in place.
LONG WINAPI on_exception(EXCEPTION_POINTERS* exception) {
  const auto& record = *exception->ExceptionRecord;
  char text[160];
  const auto end = fmt::format_to_n(text, sizeof text - 1, "{} (0x{:08X}) at 0x{:X}", name_of(record.ExceptionCode),
                                    static_cast<unsigned>(record.ExceptionCode),
                                    reinterpret_cast<std::uintptr_t>(record.ExceptionAddress));
  if (fault_report) fault_report({text, end.size < sizeof text ? end.size : sizeof text - 1});
  TerminateProcess(GetCurrentProcess(), record.ExceptionCode);
  return EXCEPTION_EXECUTE_HANDLER;
}

void on_abort(int) {
  if (fault_report) fault_report("abort");
  // The exit code of an aborted program on Windows.
  TerminateProcess(GetCurrentProcess(), 3);
}

}  // namespace

void on_fatal_fault(void (*report)(std::string_view description)) {
  fault_report = report;
  SetUnhandledExceptionFilter(on_exception);
  std::signal(SIGABRT, on_abort);
}

}  // namespace mirn::platform
