/*
 * Starts threads whose bodies cannot end the process with an escaped exception: each body goes
 * through `run_guarded`, which passes the exception's text to one process-wide hook. The detached
 * and background forms build on `start_thread`, and `run_parallel` uses it to share a range of
 * indexes between helpers and the caller.
 */
#include "core/threads.h"

#include <atomic>
#include <system_error>
#include <vector>

#include "base/guarded.h"
#include "core/cancel.h"

namespace mirn {
namespace {

// A plain pointer without a lock, so it has to be set while there is only one thread.
void (*failure_hook)(std::string_view) = nullptr;

void report_failure(std::string_view description) {
  if (failure_hook) failure_hook(description);
}

}  // namespace

void set_failure_hook(void (*hook)(std::string_view description)) { failure_hook = hook; }

bool run_guarded(const std::function<void()>& body) {
  try {
    body();
    return true;
  } catch (const std::exception& exception) {
    report_failure(exception.what());
  } catch (...) {
    report_failure("unknown exception");
  }
  return false;
}

Result<std::jthread> start_thread(std::function<void()> body) {
  try {
    return std::jthread([body = std::move(body)] { run_guarded(body); });
  } catch (const std::system_error& error) {
    return fail("could not start a thread: {}", error.what());
  }
}

Result<void> start_detached(std::function<void()> body) {
  TRY(start_thread(std::move(body))).detach();
  return {};
}

void run_in_background(std::function<void()> body) {
  if (const auto started = start_detached(std::move(body)); !started) report_failure(started.error().text);
}

Result<void> run_parallel(std::size_t count, std::size_t workers,
                          const std::function<Result<void>(std::size_t)>& work) {
  std::atomic<std::size_t> next = 0;
  Guarded<Result<void>> outcome;
  const auto work_through = [&, token = current_cancel_token()] {
    const CancelScope scope(token);
    for (auto index = next++; index < count; index = next++) {
      Result<void> result;
      if (!run_guarded([&] { result = work(index); })) result = fail("internal error");
      if (result) continue;
      // Later increments yield `count` or more, so no new index goes out; calls already running
      // still finish.
      next = count;
      if (const auto first = outcome.lock(); *first) *first = std::move(result);
    }
  };

  // The caller is a worker too, so the work gets done even when the system refuses more threads.
  std::vector<std::jthread> helpers;
  // The caller counts as one: 4 workers and 10 indexes start 3 helpers, 8 workers and 2 indexes
  // start 1.
  while (helpers.size() + 1 < std::min(workers, count)) {
    auto helper = start_thread(work_through);
    if (!helper) break;
    helpers.push_back(std::move(*helper));
  }
  work_through();
  // Joins the helpers, which use this function's locals, before the outcome is read.
  helpers.clear();
  return outcome.copy();
}

}  // namespace mirn
