#include "platform/faults.h"

#include <signal.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include <array>
#include <atomic>

namespace mirn::platform {
namespace {

constexpr std::array kSignals{SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};

std::atomic<void (*)(std::string_view)> reporter{nullptr};
std::atomic<bool> reporting{false};

const char* name_of(int signal) {
  switch (signal) {
    case SIGSEGV:
      return "SIGSEGV (segmentation fault)";
    case SIGBUS:
      return "SIGBUS (bus error)";
    case SIGILL:
      return "SIGILL (illegal instruction)";
    case SIGFPE:
      return "SIGFPE (arithmetic fault)";
    case SIGABRT:
      return "SIGABRT (aborted)";
  }
  return "unknown signal";
}

// Only async-signal-safe work from here on: no allocation, no stdio, no locks.
struct Text {
  std::array<char, 160> bytes{};
  std::size_t size = 0;

  void add(const char* text) {
    while (*text && size < bytes.size()) bytes[size++] = *text++;
  }
  void add_hex(std::uintptr_t value) {
    add("0x");
    for (int shift = static_cast<int>(sizeof value * 8) - 4; shift >= 0; shift -= 4) {
      if (size < bytes.size()) bytes[size++] = "0123456789abcdef"[(value >> shift) & 0xF];
    }
  }
};

void on_signal(int signal, siginfo_t* info, void*) {
  if (reporting.exchange(true)) {
    // Another thread is writing its report; give it a moment, then end without waiting any longer.
    const timespec pause{2, 0};
    nanosleep(&pause, nullptr);
    _exit(128 + signal);
  }
  Text text;
  text.add(name_of(signal));
  if (signal != SIGABRT && info) {
    text.add(" at address ");
    text.add_hex(reinterpret_cast<std::uintptr_t>(info->si_addr));
  }
  if (const auto report = reporter.load()) report({text.bytes.data(), text.size});
  _exit(128 + signal);
}

}  // namespace

// The handler runs on a stack of its own, so that an overflowed stack can still report. The system keeps that
// stack per thread: it is set up here for the calling thread, and other threads that overflow end unreported.
void on_fatal_fault(void (*report)(std::string_view description)) {
  reporter = report;
  static std::array<char, 64 * 1024> stack;
  stack_t alternate{};
  alternate.ss_sp = stack.data();
  alternate.ss_size = stack.size();
  sigaltstack(&alternate, nullptr);
  struct sigaction action {};
  action.sa_sigaction = on_signal;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigfillset(&action.sa_mask);
  for (const int signal : kSignals) sigaction(signal, &action, nullptr);
}

}  // namespace mirn::platform
