#pragma once

#include <string>
#include <string_view>

#include "base/json.h"
#include "base/path.h"

// Plain-text reports of unexpected failures, in the folder `crashes` of the logs folder, and the one pending record
// that the page shows until the user sends or dismisses it. Any thread may call these.

namespace mirn {

Path crash_dir();
Path pending_crash_path();

/// "{OS} · {processors} threads · x86_64".
std::string system_summary_line();

/// The description's first line, cut to 200 characters: the title of a report of kind "panic".
std::string crash_summary(std::string_view description);

/// Writes `launcher-{unix ms}.txt` and then replaces the pending record with {kind, summary, file, at}. Fails with the
/// report file's I/O error, and then leaves the pending record alone; a failure to write the record is ignored.
Result<void> write_crash_report(std::string_view kind, std::string_view summary, std::string_view text);

/// The report of kind "exit", for a previous run that ended without a clean exit; read from `launcher-prev.log`.
void write_exit_report();

/// Logs every unexpected failure with the call stack, and writes a report of kind "panic" for the first of the
/// process. Runs on the failing thread; a second failing thread waits until the first report is written.
void crash_hook(std::string_view description);

/// Makes `crash_hook` hear of exceptions that escape a thread and of hardware faults. Start-up calls it once, on the
/// main thread, right after the log is open.
void install_crash_hook();

/// The pending record with the report's content added as `text`, or null. Never fails.
Json pending_crash();

/// Forgets the pending record; the report file stays. Never fails.
void dismiss_crash();

/// Shows the logs folder; fails with the system's text when Explorer cannot be started.
Result<void> open_logs_folder();

}  // namespace mirn
