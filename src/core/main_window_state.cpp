/*
 * Keeps a few facts about the main window in atomics, so threads can read them without a lock, and
 * runs a clipboard copy on the UI thread on behalf of another thread.
 */
#include "core/main_window_state.h"

#include <atomic>
#include <future>

#include "core/ui_events.h"
#include "platform/clock.h"
#include "platform/window.h"

namespace mirn {
namespace {

// Relaxed order is enough for these, as each value is read by itself and announces no other data.
std::atomic<platform::WindowHandle> handle{0};
std::atomic<bool> page_draws_frame{false};
std::atomic<bool> maximized{false};
std::atomic<bool> recovered{false};

}  // namespace

platform::WindowHandle main_window_handle() { return handle.load(std::memory_order_relaxed); }
void set_main_window_handle(platform::WindowHandle value) { handle.store(value, std::memory_order_relaxed); }

bool custom_frame() { return page_draws_frame.load(std::memory_order_relaxed); }
void set_custom_frame(bool on) { page_draws_frame.store(on, std::memory_order_relaxed); }

bool page_recovered() { return recovered.load(std::memory_order_relaxed); }
void set_page_recovered() { recovered.store(true, std::memory_order_relaxed); }

bool main_window_maximized() { return maximized.load(std::memory_order_relaxed); }
void set_main_window_maximized(bool on) { maximized.store(on, std::memory_order_relaxed); }

Result<void> copy_file_to_clipboard_on_ui_thread(const Path& file) {
  // Shared with the job, because after a timeout this function returns while the job may still run
  // and set its answer. The path is captured by copy for the same reason.
  auto answer = std::make_shared<std::promise<Result<void>>>();
  auto future = answer->get_future();
  send_ui_command(
      RunJob{[answer, file] { answer->set_value(platform::copy_file_to_clipboard(main_window_handle(), file)); }});
  const bool answered =
      poll_until([&] { return future.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
                 std::chrono::seconds(5), std::chrono::milliseconds(20));
  if (!answered) return fail("could not copy the file (timeout)");
  return future.get();
}

}  // namespace mirn
