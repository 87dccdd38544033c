/*
 * Records failures of the launcher as a text report plus a pending JSON record, and reads that
 * record back for the page. Two hooks lead here: `crash_hook` for ordinary failures, which may
 * wait for locks, and `fatal_fault_hook` for hardware faults, which must not. Both log first and
 * then share `report_first_failure`, so a process writes at most one panic report.
 * `install_crash_hook` prepares what both need.
 */
#include "core/crash_reports.h"

#include <mutex>
#include <thread>

#include "base/text.h"
#include "core/files.h"
#include "core/log.h"
#include "core/paths.h"
#include "core/threads.h"
#include "core/version.h"
#include "platform/call_stack.h"
#include "platform/clock.h"
#include "platform/environment.h"
#include "platform/faults.h"
#include "platform/machine.h"
#include "platform/shell.h"

namespace mirn {
namespace {

constexpr std::size_t kLogTailBytes = 24'576;
constexpr std::size_t kSummaryChars = 200;

// Only the first failure of a process gets a report; the ones after it are often its consequences.
struct FirstReport {
  // Held while the report is written, not just while the flag is read.
  std::mutex mutex;
  bool written = false;
};

// Never destroyed: a detached thread can fail while a test program returns from main.
FirstReport& first_report = *new FirstReport;
// Until `install_crash_hook` sets it, this equals no running thread's id, so every thread is
// reported as "unnamed".
std::thread::id main_thread;

std::string thread_name() {
  // The launcher names none of its threads.
  return std::this_thread::get_id() == main_thread ? "main" : "unnamed";
}

std::string panic_report(std::string_view description, std::string_view call_stack) {
  return fmt::format("Mirn Client {} - launcher error in thread '{}'\n{}\n\n{}\n\n{}\n\n--- launcher.log ---\n{}",
                     launcher_version(), thread_name(), system_summary_line(), description, call_stack,
                     read_file_tail(logs_dir() / "launcher.log", kLogTailBytes));
}

/// A thread that hit a fault may hold any lock, so `may_wait` false gives up where the lock is taken.
void report_first_failure(std::string_view description, std::string_view call_stack, bool may_wait) {
  // Starts out unlocked, so that the choice between waiting and a single try can be made below.
  std::unique_lock lock(first_report.mutex, std::defer_lock);
  if (may_wait) {
    lock.lock();
  } else if (!lock.try_lock()) {
    return;
  }
  if (first_report.written) return;
  // Set before the write, so a report that fails to be written is not tried again by the next
  // failure.
  first_report.written = true;
  std::ignore = write_crash_report("panic", crash_summary(description), panic_report(description, call_stack));
}

// Takes the same steps as `crash_hook`, but through calls that do not wait: the faulting thread
// may itself hold the log's lock.
void fatal_fault_hook(std::string_view description) {
  const auto call_stack = platform::describe_call_stack();
  log_line_without_waiting(fmt::format("crash: {}\n{}", description, call_stack));
  report_first_failure(description, call_stack, false);
}

}  // namespace

Path crash_dir() { return logs_dir() / "crashes"; }
Path pending_crash_path() { return crash_dir() / "pending.json"; }

std::string system_summary_line() {
  const auto os = platform::environment_variable("OS").value_or("");
  // A name that is not UTF-8 is dropped, because one bad byte in the report would make
  // `pending_crash` give an empty `text` for all of it.
  return fmt::format("{} · {} threads · x86_64", is_valid_utf8(os) ? os : "", platform::processor_count());
}

std::string crash_summary(std::string_view description) {
  auto line = description.substr(0, description.find('\n'));
  // The line is shorter than the description only when a line break was found, so "a\r\nb" gives
  // "a", while a text without a line break keeps a final "\r".
  if (line.size() < description.size()) line = without_suffix(line, "\r");
  return std::string(first_chars(line, kSummaryChars));
}

Result<void> write_crash_report(std::string_view kind, std::string_view summary, std::string_view text) {
  // The result can be ignored: if the folder is missing, writing the report below fails and gives
  // the error.
  std::ignore = create_directories(crash_dir());
  const auto file = crash_dir() / TRY(FileName::check(fmt::format("launcher-{}.txt", unix_time_ms())));
  // The report goes first, so the pending record never names a file that could not be written.
  TRY(write_file(file, text));
  auto record = Json::object();
  record["kind"] = kind;
  record["summary"] = summary;
  record["file"] = file.text();
  record["at"] = unix_time_ms();
  std::ignore = write_file(pending_crash_path(), to_json_text(record));
  return {};
}

void write_exit_report() {
  const auto text = fmt::format(
      "Mirn Client {} - the launcher was closed unexpectedly (no clean exit).\n{}\n\n--- last lines of the previous "
      "launcher.log ---\n{}",
      launcher_version(), system_summary_line(), read_file_tail(logs_dir() / "launcher-prev.log", kLogTailBytes));
  std::ignore = write_crash_report("exit", "The launcher was closed unexpectedly last time.", text);
}

void crash_hook(std::string_view description) {
  const auto call_stack = platform::describe_call_stack();
  log_line("crash: {}\n{}", description, call_stack);
  report_first_failure(description, call_stack, true);
}

void install_crash_hook() {
  main_thread = std::this_thread::get_id();
  // The first walk of a stack loads the unwinder, which a thread that hit a fault could not do safely.
  std::ignore = platform::describe_call_stack();
  // The hooks go in last, when the thread id and the stack walker they rely on are ready.
  set_failure_hook(crash_hook);
  platform::on_fatal_fault(fatal_fault_hook);
}

// A missing, unreadable or malformed record gives JSON null. A record without a `file` text comes
// back as stored, and a report that cannot be read gives an empty `text`.
Json pending_crash() {
  const auto stored = read_file(pending_crash_path());
  if (!stored) return nullptr;
  auto record = parse_json(*stored);
  if (!record) return nullptr;
  if (record->is_object() && member(*record, "file").is_string()) {
    const auto report = read_file(Path(text_at(*record, "file")));
    (*record)["text"] = report && is_valid_utf8(*report) ? *report : "";
  }
  return std::move(*record);
}

void dismiss_crash() { std::ignore = remove_file_if_present(pending_crash_path()); }

Result<void> open_logs_folder() {
  // Creating the inner folder also creates the logs folder around it, so there is something to
  // show even before the first crash.
  std::ignore = create_directories(crash_dir());
  return platform::open_in_explorer(logs_dir());
}

}  // namespace mirn
