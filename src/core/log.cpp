/*
 * Appends time-stamped lines to one log file per process. The opening call puts the file into the
 * shared sink and raises a flag; writers check the flag before building a line, then write under
 * the sink's mutex.
 */
#include "core/log.h"

#include <atomic>
#include <mutex>

#include "platform/clock.h"
#include "platform/files.h"

namespace mirn {
namespace {

struct Sink {
  std::mutex mutex;
  platform::File file;
};

// Never destroyed: detached threads may still log while a test program returns from main.
Sink& sink = *new Sink;
std::atomic<bool> sink_open = false;

std::string stamped(std::string_view text) {
  return fmt::format("{} {}\n", format_utc_time(unix_time_ms(), "%Y/%m/%d %H:%M:%S"), text);
}

}  // namespace

void open_log_file(const Path& file) {
  const std::lock_guard lock(sink.mutex);
  if (sink_open) return;
  if (auto opened = platform::File::open(file, platform::OpenMode::kTruncate)) {
    sink.file = std::move(*opened);
    // Set last, so a writer that sees the flag finds the file in place.
    sink_open = true;
  }
}

void log_line(std::string_view text) {
  if (!sink_open) return;
  const auto line = stamped(text);
  const std::lock_guard lock(sink.mutex);
  std::ignore = sink.file.write(line);
}

void log_line_without_waiting(std::string_view text) {
  if (!sink_open) return;
  const auto line = stamped(text);
  const std::unique_lock lock(sink.mutex, std::try_to_lock);
  if (lock.owns_lock()) std::ignore = sink.file.write(line);
}

}  // namespace mirn
