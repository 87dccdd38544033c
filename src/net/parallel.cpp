#include <atomic>
#include <deque>
#include <mutex>

#include "core/cancel.h"
#include "core/files.h"
#include "core/threads.h"
#include "core/ui_events.h"
#include "game/status.h"
#include "net/download.h"
#include "net/fetch.h"

namespace mirn {
namespace {

/// What the workers of one run share.
struct Run {
  std::mutex tasks_lock;
  std::deque<DownloadTask> tasks;
  std::mutex failures_lock;
  std::vector<Error> failures;
  std::atomic<std::uint64_t> done = 0;
  std::uint64_t total = 0;
  const DownloadProgress* progress = nullptr;

  std::optional<DownloadTask> take() {
    const std::scoped_lock held(tasks_lock);
    if (tasks.empty()) return std::nullopt;
    auto task = std::move(tasks.front());
    tasks.pop_front();
    return task;
  }

  void record(Error error) {
    const std::scoped_lock held(failures_lock);
    failures.push_back(std::move(error));
  }
};

Result<void> verify_or_fetch(const DownloadTask& task) {
  // Real task lists name one object under several names; whoever comes second finds it verified.
  const PathLock turn(task.path);
  if (task.sha1.empty() && !task.checksums.empty()) {
    if (file_matches_one_of(task.path, task.checksums, task.size)) return {};
    return fetch_file_matching(task.url, task.path, task.checksums);
  }
  if (file_is_verified(task.path, task.sha1, task.size)) return {};
  if (task.sha1.empty() && !task.sha1_url.empty()) {
    const auto digest = TRY(fetch_repository_sha1(task.sha1_url));
    return fetch_file(task.url, task.path, digest);
  }
  return fetch_file(task.url, task.path, task.sha1);
}

void download_worker(Run& run, std::optional<CancelToken> token) {
  const CancelScope scope(std::move(token));
  while (check_cancelled()) {
    auto task = run.take();
    if (!task) break;
    if (auto fetched = verify_or_fetch(*task); !fetched) run.record(std::move(fetched.error()));
    const auto done = run.done.fetch_add(1) + 1;
    if (*run.progress) (*run.progress)(done, run.total);
  }
}

}  // namespace

DownloadProgress status_progress(std::string stage) {
  return [stage = std::move(stage)](std::uint64_t done, std::uint64_t total) { emit_status(stage, done, total); };
}

DownloadProgress status_event_progress(std::string stage) {
  return [stage = std::move(stage)](std::uint64_t done, std::uint64_t total) {
    emit_page_event("status", Json{{"stage", stage}, {"done", done}, {"total", total}});
  };
}

Result<void> download_parallel(std::vector<DownloadTask> tasks, std::size_t workers, const DownloadProgress& progress) {
  if (tasks.empty()) return {};
  Run run;
  run.total = tasks.size();
  run.tasks.assign(std::make_move_iterator(tasks.begin()), std::make_move_iterator(tasks.end()));
  run.progress = &progress;
  const auto token = current_cancel_token();

  std::optional<Error> refused;
  {
    std::vector<std::jthread> threads;
    for (std::size_t i = 0; i < std::max<std::size_t>(workers, 1); i++) {
      auto thread = start_thread([&run, token] { download_worker(run, token); });
      if (!thread) {
        // The workers that did start finish the list; the run still fails.
        refused = std::move(thread.error());
        break;
      }
      threads.push_back(std::move(*thread));
    }
  }
  save_verified_cache();
  TRY(check_cancelled());
  if (refused) return fail("could not start a download worker: {}", refused->text);
  if (!run.failures.empty()) {
    return fail("{} downloads failed, first: {}", run.failures.size(), run.failures.front().text);
  }
  return {};
}

Result<void> download_parallel_assets(std::vector<DownloadTask> tasks) {
  return download_parallel(std::move(tasks), 16, status_progress("Downloading assets"));
}

Result<void> download_parallel_warmup(std::vector<DownloadTask> tasks) {
  return download_parallel(std::move(tasks), 8);
}

}  // namespace mirn
