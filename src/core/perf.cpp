/*
 * Keeps a short history of timings in a JSON file and computes summary figures from it. Recording
 * loads the file, appends a sample under a name and writes everything back under a mutex, while
 * the summary reads without the mutex and relies on the file being replaced as a whole. The
 * process start must be set before mark_ui_ready, or that call records nothing.
 */
#include "core/perf.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

#include "core/files.h"
#include "core/paths.h"

namespace mirn {
namespace {

constexpr std::size_t kSamplesKept = 20;

std::atomic<Instant::rep> start_ticks = 0;
std::atomic<bool> start_set = false;
std::atomic<bool> ui_ready_marked = false;

// Never destroyed: a game's output reader may still take a mark while a test program returns from main.
std::mutex& perf_file_mutex = *new std::mutex;

/// Anything but a readable JSON object counts as empty.
Json read_perf_file() {
  auto content = read_json_file(perf_path());
  return content && content->is_object() ? std::move(*content) : Json::object();
}

// Gives nothing for a sample whose time is missing, negative or fractional, so the statistics
// leave it out.
std::optional<std::uint64_t> usable_ms(const Json& sample) {
  if (!sample.is_object()) return std::nullopt;
  const auto& ms = member(sample, "ms");
  if (ms.is_number_unsigned()) return ms.get<std::uint64_t>();
  if (ms.is_number_integer() && ms.get<std::int64_t>() >= 0) return ms.get<std::int64_t>();
  return std::nullopt;
}

}  // namespace

void set_process_start_instant(Instant start) {
  start_ticks = start.time_since_epoch().count();
  // Set after the ticks, so a reader that sees the flag also sees the value.
  start_set = true;
}

std::optional<Instant> process_start_instant() {
  if (!start_set) return std::nullopt;
  return Instant(Instant::duration(start_ticks.load()));
}

Path perf_path() { return data_dir() / "perf.json"; }

void record_timing(std::string_view name, std::uint64_t elapsed_ms, const Json& info) {
  // Covers reading and writing together; otherwise two threads could load the same content and one
  // sample would be lost.
  const std::lock_guard lock(perf_file_mutex);
  auto content = read_perf_file();
  auto& samples = content[std::string(name)];
  if (samples.is_null()) samples = Json::array();
  if (samples.is_array()) {
    auto sample = Json::object();
    sample["ms"] = elapsed_ms;
    sample["at"] = unix_time_ms();
    sample["info"] = info;
    samples.push_back(std::move(sample));
    // With 21 samples the first, which is the oldest, goes.
    if (samples.size() > kSamplesKept) samples.erase(samples.begin(), samples.end() - kSamplesKept);
  }
  std::ignore = write_file_atomic(perf_path(), content, {.durability = Durability::kCached});
}

void mark_ui_ready() {
  // A process that never set its start (a test of something else) leaves the mark to one that did.
  const auto start = process_start_instant();
  // The exchange lets just one call through, even with several threads, and is not reached while
  // the start is unset.
  if (!start || ui_ready_marked.exchange(true)) return;
  record_timing("launcher", static_cast<std::uint64_t>(elapsed_since(*start).count()), nullptr);
}

Json timing_stats(const Json& content, std::string_view name) {
  std::vector<std::uint64_t> values;
  for (const auto& sample : list_at(content, name)) {
    if (const auto ms = usable_ms(sample)) values.push_back(*ms);
  }
  if (values.empty()) return nullptr;
  // Taken before sorting, while the newest sample is still at the end.
  const auto last = values.back();
  std::ranges::sort(values);
  auto stats = Json::object();
  // The upper middle for an even count: 10, 20, 30 and 40 give 30.
  stats["median"] = values[values.size() / 2];
  stats["last"] = last;
  stats["count"] = values.size();
  return stats;
}

Json perf_summary() {
  const auto content = read_perf_file();
  auto summary = Json::object();
  summary["launcher"] = timing_stats(content, "launcher");
  summary["game"] = timing_stats(content, "game");
  return summary;
}

}  // namespace mirn
