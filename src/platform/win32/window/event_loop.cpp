#include <deque>
#include <mutex>

#include "platform/win32/window/host.h"

namespace mirn::platform {
namespace win32 {
namespace {

constexpr UINT kWake = WM_APP + 1;

// Windows drops posted messages past 10,000 a thread, so the jobs wait here and at most one wake-up is posted.
struct JobQueue {
  std::mutex lock;
  std::deque<std::function<void()>> jobs;
  HWND window = nullptr;
  bool wake_posted = false;
};

JobQueue& queue() {
  static JobQueue instance;
  return instance;
}

int holds = 0;
std::function<void()> session_end;

void post_wake(JobQueue& q) {
  if (q.window && !q.wake_posted && !q.jobs.empty()) q.wake_posted = PostMessageW(q.window, kWake, 0, 0) != FALSE;
}

// One job at a time from the shared queue: a job may run a nested loop (a window's move loop, a dialog), which
// goes on with the jobs after it and keeps their order.
void run_jobs() {
  auto& q = queue();
  {
    const std::lock_guard guard(q.lock);
    q.wake_posted = false;
  }
  for (;;) {
    std::function<void()> job;
    {
      const std::lock_guard guard(q.lock);
      if (holds > 0 || q.jobs.empty()) return;
      job = std::move(q.jobs.front());
      q.jobs.pop_front();
      post_wake(q);
    }
    job();
  }
}

LRESULT CALLBACK loop_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case kWake:
      run_jobs();
      return 0;
    case WM_QUERYENDSESSION:
      return TRUE;
    case WM_ENDSESSION:
      // The system may end the process as soon as this returns.
      if (wparam && session_end) session_end();
      return 0;
    default:
      return DefWindowProcW(window, message, wparam, lparam);
  }
}

}  // namespace

HWND loop_window() {
  auto& q = queue();
  if (q.window) return q.window;
  WNDCLASSEXW type{sizeof(type)};
  type.lpfnWndProc = loop_procedure;
  type.hInstance = GetModuleHandleW(nullptr);
  type.lpszClassName = L"MirnClientLoop";
  RegisterClassExW(&type);
  // A hidden top-level window, not a message-only one: only top-level windows hear of the session's end.
  auto* window =
      CreateWindowExW(0, type.lpszClassName, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, type.hInstance, nullptr);
  const std::lock_guard guard(q.lock);
  q.window = window;
  post_wake(q);
  return window;
}

void hold_jobs(bool on) {
  auto& q = queue();
  const std::lock_guard guard(q.lock);
  holds += on ? 1 : -1;
  if (holds == 0) post_wake(q);
}

}  // namespace win32

void run_event_loop(std::function<void()> on_session_end) {
  win32::session_end = std::move(on_session_end);
  win32::loop_window();
  MSG message{};
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  win32::session_end = nullptr;
}

void quit_event_loop() { PostQuitMessage(0); }

void post_to_event_loop(std::function<void()> job) {
  auto& q = win32::queue();
  const std::lock_guard guard(q.lock);
  q.jobs.push_back(std::move(job));
  win32::post_wake(q);
}

}  // namespace mirn::platform
