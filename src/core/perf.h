#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "base/json.h"
#include "base/path.h"
#include "platform/clock.h"

// Timing marks: `perf.json` keeps the newest 20 samples {ms, at, info} of each mark name. Any thread may call these.

namespace mirn {

/// The process entry sets it first of all; the launcher mark measures from it.
void set_process_start_instant(Instant start);
std::optional<Instant> process_start_instant();

Path perf_path();

/// Appends one sample of `name` and replaces the file. Every failure is ignored; calls take turns.
void record_timing(std::string_view name, std::uint64_t elapsed_ms, const Json& info);

/// The first call after the start was set records "launcher", the time since the process started; later calls do
/// nothing.
void mark_ui_ready();

/// {median, last, count} of the usable samples of `name` in the file's content, or null when there are none.
Json timing_stats(const Json& content, std::string_view name);

/// {launcher, game}, each `timing_stats`. Never fails and never writes.
Json perf_summary();

}  // namespace mirn
