#include "platform/faults.h"

#include <windows.h>

#include <algorithm>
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

struct Fault {
  DWORD code;
  void* address;
};

// The heap may be what broke, so the text is made in place.
void report(const Fault& fault) {
  char text[160];
  const auto end = fmt::format_to_n(text, sizeof text - 1, "{} (0x{:08X}) at 0x{:X}", name_of(fault.code),
                                    static_cast<unsigned>(fault.code), reinterpret_cast<std::uintptr_t>(fault.address));
  if (fault_report) fault_report({text, std::min(end.size, sizeof text - 1)});
}

DWORD WINAPI report_on_thread(void* fault) {
  report(*static_cast<const Fault*>(fault));
  return 0;
}

LONG WINAPI on_exception(EXCEPTION_POINTERS* exception) {
  const auto& record = *exception->ExceptionRecord;
  const Fault fault{record.ExceptionCode, record.ExceptionAddress};
  if (fault.code != EXCEPTION_STACK_OVERFLOW) {
    report(fault);
  } else if (const auto thread =
                 CreateThread(nullptr, 256 * 1024, report_on_thread, const_cast<Fault*>(&fault), 0, nullptr)) {
    // The broken thread has almost no stack left for the report.
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
  }
  TerminateProcess(GetCurrentProcess(), record.ExceptionCode);
  return EXCEPTION_EXECUTE_HANDLER;
}

const char* signal_name(int signal) {
  switch (signal) {
    case SIGSEGV:
      return "SIGSEGV (segmentation fault)";
    case SIGILL:
      return "SIGILL (illegal instruction)";
    case SIGFPE:
      return "SIGFPE (arithmetic fault)";
    default:
      return "SIGABRT (aborted)";
  }
}

// The C library's signals: abort, and what a program raises itself.
void on_signal(int signal) {
  if (fault_report) fault_report(signal_name(signal));
  // The exit code of an aborted program on Windows.
  TerminateProcess(GetCurrentProcess(), 3);
}

}  // namespace

void on_fatal_fault(void (*report)(std::string_view description)) {
  fault_report = report;
  // Room on this thread's stack for the system to call the filter after an overflow.
  ULONG reserve = 64 * 1024;
  SetThreadStackGuarantee(&reserve);
  SetUnhandledExceptionFilter(on_exception);
  for (const auto signal : {SIGSEGV, SIGILL, SIGFPE, SIGABRT}) std::signal(signal, on_signal);
}

}  // namespace mirn::platform
