/*
 * Answers questions about the computer through Win32: memory, processor count, time since boot and
 * the local offset from UTC. It also switches the process between power saving and normal running.
 * The time conversion passes through FILETIME, which holds a 64-bit count of 100 ns steps as two
 * 32-bit halves. A failed query for memory or offset gives a default result, not an error.
 */
#include "platform/machine.h"

#include <windows.h>

#include <algorithm>

namespace mirn::platform {
namespace {

constexpr std::int64_t kUnixEpochIn100ns = 116'444'736'000'000'000;
// The last moment that SYSTEMTIME can hold, in Unix milliseconds.
constexpr std::int64_t kLastSystemTimeMs = 910'692'730'085'000;

FILETIME file_time_of(std::int64_t unix_ms) {
  // The clamp must come before the multiplication: it turns times before 1970 into 1970 and keeps
  // the largest sum, 9'223'372'036'850'000'000, just inside a signed 64-bit integer.
  const auto ticks =
      static_cast<std::uint64_t>(std::clamp<std::int64_t>(unix_ms, 0, kLastSystemTimeMs) * 10'000 + kUnixEpochIn100ns);
  return {static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
}

std::int64_t ticks_of(const SYSTEMTIME& time) {
  FILETIME file;
  if (!SystemTimeToFileTime(&time, &file)) return 0;
  return static_cast<std::int64_t>((std::uint64_t{file.dwHighDateTime} << 32) | file.dwLowDateTime);
}

}  // namespace

const GameTarget& game_target() { return kWindowsTarget; }
const EncoderTarget& encoder_target() { return kWindowsEncoder; }

MemoryStatus memory_status() {
  MEMORYSTATUSEX status{};
  // The system reads the structure's size before it fills anything in, and fails the call without
  // it.
  status.dwLength = sizeof status;
  if (!GlobalMemoryStatusEx(&status)) return {};
  return {status.ullTotalPhys, status.ullAvailPhys};
}

unsigned processor_count() {
  SYSTEM_INFO info;
  GetSystemInfo(&info);
  return info.dwNumberOfProcessors;
}

std::chrono::milliseconds time_since_boot() { return std::chrono::milliseconds(GetTickCount64()); }

std::chrono::seconds local_time_offset(std::int64_t unix_ms) {
  const auto file = file_time_of(unix_ms);
  SYSTEMTIME utc, local;
  // The rules of the year in question, not of today, decide on summer time. Wine lacks the Ex form of the
  // conversion, so the year's rules are fetched first.
  TIME_ZONE_INFORMATION zone;
  if (!FileTimeToSystemTime(&file, &utc) || !GetTimeZoneInformationForYear(utc.wYear, nullptr, &zone) ||
      !SystemTimeToTzSpecificLocalTime(&zone, &utc, &local))
    return {};
  // Local time ahead of UTC gives a positive offset: two hours are 72'000'000'000 steps, so 7200
  // seconds.
  return std::chrono::seconds((ticks_of(local) - ticks_of(utc)) / 10'000'000);
}

void set_power_saving(bool on) {
  PROCESS_POWER_THROTTLING_STATE throttling{};
  throttling.Version = PROCESS_POWER_THROTTLING_CURRENT_VERSION;
  throttling.ControlMask = PROCESS_POWER_THROTTLING_EXECUTION_SPEED;
  // The control mask stays set in both cases, so turning this off forbids throttling outright and
  // does not hand the choice back to the system.
  throttling.StateMask = on ? PROCESS_POWER_THROTTLING_EXECUTION_SPEED : 0;
  SetProcessInformation(GetCurrentProcess(), ProcessPowerThrottling, &throttling, sizeof throttling);
  SetPriorityClass(GetCurrentProcess(), on ? IDLE_PRIORITY_CLASS : NORMAL_PRIORITY_CLASS);
}

}  // namespace mirn::platform
