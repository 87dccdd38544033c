#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/path.h"

// running.flag holds the start time of the launcher that runs, and only a clean exit deletes it. A marker younger
// than the machine's boot therefore means that the previous run ended without one.

namespace mirn {

/// The number, with blanks and line ends around it allowed; 0 for anything else.
std::int64_t parse_crash_marker(std::string_view text);

/// Writes the "exit" report when the previous launcher of this boot left its marker and no report is pending.
void report_unclean_exit();

/// Writes this run's start time into the marker and returns it. A failure is ignored.
std::int64_t write_crash_marker();

/// Deletes the marker only while it still holds `start_ms`: a newer launcher that took over has written its own.
void remove_crash_marker(std::int64_t start_ms);

/// The file names beyond the newest `keep` by name, which carry the time of their writing.
std::vector<std::string> crash_reports_beyond(std::vector<std::string> names, std::size_t keep);

/// Keeps the 15 newest reports of the crash folder; failures are ignored.
void prune_crash_reports();

}  // namespace mirn
