#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/headless/driver.h"

#ifndef _WIN32
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace mirn::platform {
namespace {

struct Loop {
  std::mutex mutex;
  std::condition_variable woken;
  std::deque<std::function<void()>> jobs;
  bool quitting = false;
  std::function<void()> on_session_end;  ///< Main thread only.
};

// Never destroyed: other threads may still post while the process exits.
Loop& loop() {
  static auto& value = *new Loop;
  return value;
}

#ifndef _WIN32
int signal_pipe[2] = {-1, -1};

void on_terminate(int) {
  const char byte = 1;
  [[maybe_unused]] const auto written = write(signal_pipe[1], &byte, 1);
}

// The handler may do next to nothing, so a thread of its own turns the signal into a job.
void watch_for_termination() {
  static bool watching = false;
  if (watching || pipe(signal_pipe) != 0) return;
  watching = true;
  std::thread([] {
    for (;;) {
      char byte;
      const auto count = read(signal_pipe[0], &byte, 1);
      if (count > 0) {
        headless::end_session();
      } else if (count < 0 && errno == EINTR) {
        continue;
      } else {
        return;
      }
    }
  }).detach();
  struct sigaction action {};
  action.sa_handler = on_terminate;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGTERM, &action, nullptr);
}
#else
// Windows ends a program without a window at log-off; the driver's "sessionEnd" plays that part.
void watch_for_termination() {}
#endif

}  // namespace

void post_to_event_loop(std::function<void()> job) {
  auto& state = loop();
  {
    const std::lock_guard lock(state.mutex);
    state.jobs.push_back(std::move(job));
  }
  state.woken.notify_one();
}

void run_event_loop(std::function<void()> on_session_end) {
  auto& state = loop();
  state.on_session_end = std::move(on_session_end);
  watch_for_termination();
  // Also a process without windows hears the driver's clock and its session end.
  std::ignore = headless::connect_driver();
  std::unique_lock lock(state.mutex);
  while (!state.quitting) {
    state.woken.wait(lock, [&] { return state.quitting || !state.jobs.empty(); });
    while (!state.quitting && !state.jobs.empty()) {
      auto job = std::move(state.jobs.front());
      state.jobs.pop_front();
      lock.unlock();
      job();
      lock.lock();
    }
  }
  state.quitting = false;
}

void quit_event_loop() {
  auto& state = loop();
  {
    const std::lock_guard lock(state.mutex);
    state.quitting = true;
  }
  state.woken.notify_one();
}

namespace headless {

void end_session() {
  post_to_event_loop([] {
    if (const auto& handler = loop().on_session_end) handler();
  });
}

}  // namespace headless
}  // namespace mirn::platform
