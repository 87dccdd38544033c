/*
 * Detects that the previous launcher ended without a clean exit, and keeps the crash folder small.
 * The check has to run before this run writes its own marker, which replaces the old one. The
 * start time returned by that write is what the clean exit must hand back to delete the marker.
 */
#include "app/crash_marker.h"

#include <algorithm>

#include "base/text.h"
#include "core/crash_reports.h"
#include "core/files.h"
#include "core/paths.h"
#include "platform/clock.h"
#include "platform/machine.h"

namespace mirn {
namespace {

constexpr std::size_t kKeptReports = 15;

Path marker_path() { return logs_dir() / "running.flag"; }

// A missing or unreadable marker counts as 0, like malformed text, which is older than any boot
// and so leads to no report.
std::int64_t read_marker() { return parse_crash_marker(read_file(marker_path()).value_or("")); }

// The present time less the time since boot. At 1,000,000 with 400,000 ms since boot the result is
// 600,000, so a marker of 700,000 belongs to this boot and one of 500,000 does not.
std::int64_t boot_time_ms() { return unix_time_ms() - platform::time_since_boot().count(); }

}  // namespace

std::int64_t parse_crash_marker(std::string_view text) { return parse_integer(trim(text)).value_or(0); }

void report_unclean_exit() {
  if (!path_exists(marker_path()) || path_exists(pending_crash_path())) return;
  // A marker from before the machine's last start says nothing about this boot.
  if (read_marker() > boot_time_ms()) write_exit_report();
}

std::int64_t write_crash_marker() {
  const auto start_ms = unix_time_ms();
  std::ignore = write_file(marker_path(), fmt::to_string(start_ms));
  return start_ms;
}

void remove_crash_marker(std::int64_t start_ms) {
  if (read_marker() == start_ms) std::ignore = remove_file_if_present(marker_path());
}

std::vector<std::string> crash_reports_beyond(std::vector<std::string> names, std::size_t keep) {
  // Descending order puts the newest names first, so what follows the first `keep` is the oldest:
  // 17 names with a limit of 15 return the last two.
  std::stable_sort(names.begin(), names.end(), std::greater<>());
  if (names.size() <= keep) return {};
  return {names.begin() + static_cast<std::ptrdiff_t>(keep), names.end()};
}

void prune_crash_reports() {
  const auto folder = crash_dir();
  const auto entries = platform::list_directory(folder);
  if (!entries) return;
  std::vector<std::string> names;
  for (const auto& entry : *entries) {
    // Other files in the folder neither count towards the limit nor get deleted.
    if (entry.name.starts_with("launcher-")) names.push_back(entry.name);
  }
  for (const auto& name : crash_reports_beyond(std::move(names), kKeptReports)) {
    if (const auto path = folder.child(name)) std::ignore = platform::remove_file(*path);
  }
}

}  // namespace mirn
