/*
 * Puts one adjustable offset on top of the system and steady clocks, so that time can be skipped
 * without really waiting. Sleepers share one mutex and one condition variable, and work out their
 * remaining time again after each wake-up.
 */
#include "platform/clock.h"

#include <fmt/chrono.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <ctime>
#include <mutex>

#include "platform/machine.h"

namespace mirn {
namespace {

std::atomic<Milliseconds> skipped{0ms};
std::mutex sleepers_mutex;

// Never destroyed: detached threads still wait on it when a test program returns from main.
std::condition_variable& clock_advanced() {
  static auto& condition = *new std::condition_variable;
  return condition;
}

}  // namespace

std::int64_t unix_time_ms() {
  const auto now = std::chrono::system_clock::now().time_since_epoch() + skipped.load();
  return std::max<std::int64_t>(std::chrono::duration_cast<Milliseconds>(now).count(), 0);
}

std::int64_t system_time_ms() {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  return std::max<std::int64_t>(std::chrono::duration_cast<Milliseconds>(now).count(), 0);
}

Instant steady_now() { return std::chrono::steady_clock::now() + skipped.load(); }

Milliseconds elapsed_since(Instant start) {
  // A start that lies in the future gives 0, never a negative time.
  return std::max(std::chrono::duration_cast<Milliseconds>(steady_now() - start), 0ms);
}

void sleep_for(Milliseconds duration) {
  const auto end = steady_now() + duration;
  std::unique_lock lock(sleepers_mutex);
  // The loop covers wake-ups that come early or were meant for another sleeper: each goes back to
  // waiting for what is left.
  for (auto now = steady_now(); now < end; now = steady_now()) clock_advanced().wait_for(lock, end - now);
}

void sleep_unless(Milliseconds duration, const std::function<bool()>& woken) {
  const auto end = steady_now() + duration;
  std::unique_lock lock(sleepers_mutex);
  for (auto now = steady_now(); now < end && !woken(); now = steady_now()) clock_advanced().wait_for(lock, end - now);
}

void wake_sleepers() {
  // Taken so that the notification cannot fall between a sleeper's check of its condition and the
  // start of its wait, where it would be lost.
  const std::lock_guard lock(sleepers_mutex);
  clock_advanced().notify_all();
}

bool poll_until(const std::function<bool()>& done, Milliseconds limit, Milliseconds interval) {
  const auto start = steady_now();
  while (!done()) {
    // The limit is tested only after asking, and the pause is not shortened to fit: with a limit
    // of 100 ms and an interval of 40, the questions come at about 0, 40, 80 and 120.
    if (elapsed_since(start) >= limit) return false;
    sleep_for(interval);
  }
  return true;
}

std::string format_utc_time(std::int64_t unix_ms, const char* format) {
  // The C library on Windows refuses times outside these years.
  constexpr std::int64_t kYear3000 = 32'503'680'000;
  const auto time = fmt::gmtime(static_cast<std::time_t>(std::clamp<std::int64_t>(unix_ms / 1000, 0, kYear3000)));
  std::array<char, 128> text{};
  // Text that does not fit the buffer with its terminator gives a length of 0, and so an empty
  // string.
  return {text.data(), std::strftime(text.data(), text.size(), format, &time)};
}

std::string format_local_time(std::int64_t unix_ms, const char* format) {
  // Shifts the time by the local offset and formats it as UTC: at two hours ahead, 10:00 UTC
  // prints as 12:00.
  return format_utc_time(unix_ms + Milliseconds(platform::local_time_offset(unix_ms)).count(), format);
}

void advance_clock(Milliseconds duration) {
  const std::lock_guard lock(sleepers_mutex);
  skipped = skipped.load() + duration;
  clock_advanced().notify_all();
}

}  // namespace mirn
