#include "core/log.h"

#include "base/guarded.h"
#include "platform/clock.h"
#include "platform/files.h"

namespace mirn {
namespace {

Guarded<platform::File> log_sink;

}  // namespace

void open_log_file(const Path& file) {
  const auto sink = log_sink.lock();
  if (*sink) return;
  if (auto opened = platform::File::open(file, platform::OpenMode::kTruncate)) *sink = std::move(*opened);
}

void log_line(std::string_view text) {
  const auto line = fmt::format("{} {}\n", format_utc_time(unix_time_ms(), "%Y/%m/%d %H:%M:%S"), text);
  const auto sink = log_sink.lock();
  if (*sink) std::ignore = sink->write(line);
}

}  // namespace mirn
