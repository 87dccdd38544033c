#include <glib-unix.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <csignal>
#include <deque>
#include <future>
#include <mutex>

#include "platform/linux/window/gtk_host.h"

namespace mirn::platform {
namespace {

// One locked queue, drained whole on each wake-up, so that a burst of jobs costs one wake-up.
struct Queue {
  std::mutex mutex;
  std::deque<std::function<void()>> jobs;
  bool wake_pending = false;
};

// Never destroyed: other threads may still post while the process exits.
Queue& queue() {
  static auto& value = *new Queue;
  return value;
}

gboolean drain_queue(gpointer) {
  std::deque<std::function<void()>> jobs;
  {
    const std::lock_guard lock(queue().mutex);
    jobs.swap(queue().jobs);
    queue().wake_pending = false;
  }
  for (auto& job : jobs) job();
  return G_SOURCE_REMOVE;
}

gboolean end_session(gpointer handler) {
  (*static_cast<std::function<void()>*>(handler))();
  return G_SOURCE_CONTINUE;
}

}  // namespace

namespace gtk {

bool on_main_thread() { return syscall(SYS_gettid) == getpid(); }

bool ensure_gtk() {
  if (!on_main_thread()) return false;
  static const bool ready = [] {
    if (!gtk_init_check(nullptr, nullptr)) return false;
    g_object_set(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", TRUE, nullptr);
    return true;
  }();
  return ready;
}

void run_on_main_thread(const std::function<void()>& work) {
  if (on_main_thread()) return work();
  std::promise<void> done;
  post_to_event_loop([&] {
    work();
    done.set_value();
  });
  done.get_future().wait();
}

}  // namespace gtk

void post_to_event_loop(std::function<void()> job) {
  auto& state = queue();
  const std::lock_guard lock(state.mutex);
  state.jobs.push_back(std::move(job));
  if (!std::exchange(state.wake_pending, true)) g_idle_add_full(G_PRIORITY_DEFAULT, drain_queue, nullptr, nullptr);
}

void run_event_loop(std::function<void()> on_session_end) {
  if (!gtk::ensure_gtk()) return;
  // A session that ends sends SIGTERM, or SIGHUP when the terminal goes; both count as the user quitting.
  static std::function<void()> handler;
  handler = std::move(on_session_end);
  static const bool watching = [] {
    g_unix_signal_add(SIGTERM, end_session, &handler);
    g_unix_signal_add(SIGHUP, end_session, &handler);
    return true;
  }();
  (void)watching;
  gtk_main();
}

void quit_event_loop() {
  if (gtk_main_level() > 0) gtk_main_quit();
}

}  // namespace mirn::platform
