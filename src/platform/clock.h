#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

// The one clock. Time-outs and pauses that go through it can be skipped by the headless host.

namespace mirn {

using namespace std::chrono_literals;
using Milliseconds = std::chrono::milliseconds;
using Instant = std::chrono::steady_clock::time_point;

/// 0 when the system clock stands before 1970.
std::int64_t unix_time_ms();
/// The system's own time, which `advance_clock` does not move: for comparing with the times of files.
std::int64_t system_time_ms();

Instant steady_now();
Milliseconds elapsed_since(Instant start);

void sleep_for(Milliseconds duration);

/// `sleep_for` that ends early once `woken` gives true. `woken` is asked under the clock's own lock, so a flag set
/// before `wake_sleepers` is never missed; it must not wait for anything that calls into the clock.
void sleep_unless(Milliseconds duration, const std::function<bool()>& woken);
/// Makes every `sleep_unless` ask its `woken` again.
void wake_sleepers();

/// Asks `done` at once and then after every `interval`. False when `limit` has passed without it.
bool poll_until(const std::function<bool()>& done, Milliseconds limit, Milliseconds interval);

/// Formats like strftime, for example with "%Y-%m-%d".
std::string format_utc_time(std::int64_t unix_ms, const char* format);
std::string format_local_time(std::int64_t unix_ms, const char* format);

/// Moves both times forward and wakes the sleepers that are due. For the headless host and unit tests.
void advance_clock(Milliseconds duration);

}  // namespace mirn
