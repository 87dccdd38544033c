#include "core/main_window_state.h"

#include <atomic>

namespace mirn {
namespace {

std::atomic<platform::WindowHandle> handle{0};
std::atomic<bool> page_draws_frame{false};
std::atomic<bool> maximized{false};

}  // namespace

platform::WindowHandle main_window_handle() { return handle.load(std::memory_order_relaxed); }
void set_main_window_handle(platform::WindowHandle value) { handle.store(value, std::memory_order_relaxed); }

bool custom_frame() { return page_draws_frame.load(std::memory_order_relaxed); }
void set_custom_frame(bool on) { page_draws_frame.store(on, std::memory_order_relaxed); }

bool main_window_maximized() { return maximized.load(std::memory_order_relaxed); }
void set_main_window_maximized(bool on) { maximized.store(on, std::memory_order_relaxed); }

}  // namespace mirn
