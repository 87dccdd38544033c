#include "platform/desktop.h"

#include <windows.h>

#include "platform/win32/wide.h"

namespace mirn::platform {
namespace {

HWND window_of(WindowHandle window) { return reinterpret_cast<HWND>(window); }

std::string class_of(HWND window) {
  std::wstring name(256, L'\0');
  name.resize(GetClassNameW(window, name.data(), static_cast<int>(name.size())));
  return from_wide(name);
}

std::string title_of(HWND window) {
  std::wstring title(GetWindowTextLengthW(window) + 1, L'\0');
  title.resize(GetWindowTextW(window, title.data(), static_cast<int>(title.size())));
  return from_wide(title);
}

BOOL CALLBACK add_window(HWND window, LPARAM list) {
  DesktopWindow entry;
  entry.handle = reinterpret_cast<WindowHandle>(window);
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  entry.process = process;
  entry.class_name = class_of(window);
  entry.title = title_of(window);
  entry.visible = IsWindowVisible(window);
  entry.minimized = IsIconic(window);
  if (RECT bounds; GetWindowRect(window, &bounds))
    entry.bounds = {bounds.left, bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top};
  reinterpret_cast<std::vector<DesktopWindow>*>(list)->push_back(std::move(entry));
  return TRUE;
}

}  // namespace

std::vector<DesktopWindow> list_desktop_windows() {
  std::vector<DesktopWindow> windows;
  EnumWindows(add_window, reinterpret_cast<LPARAM>(&windows));
  return windows;
}

WindowHandle foreground_window() { return reinterpret_cast<WindowHandle>(GetForegroundWindow()); }

ProcessId window_process(WindowHandle window) {
  DWORD process = 0;
  if (window != 0) GetWindowThreadProcessId(window_of(window), &process);
  return process;
}

bool is_window_minimized(WindowHandle window) { return IsIconic(window_of(window)); }

std::optional<Rect> window_client_area(WindowHandle window) {
  RECT client{};
  POINT origin{0, 0};
  if (!GetClientRect(window_of(window), &client) || !ClientToScreen(window_of(window), &origin)) return std::nullopt;
  return Rect{origin.x, origin.y, client.right - client.left, client.bottom - client.top};
}

void raise_window(WindowHandle window) {
  // Restoring a window that is not minimised would take it out of its maximised state.
  ShowWindow(window_of(window), IsIconic(window_of(window)) ? SW_RESTORE : SW_SHOW);
  SetForegroundWindow(window_of(window));
}

void lower_from_topmost(WindowHandle window) {
  SetWindowPos(window_of(window), HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void put_window_behind(WindowHandle window, WindowHandle below, const std::optional<Rect>& bounds) {
  UINT flags = SWP_NOACTIVATE;
  if (!bounds) flags |= SWP_NOMOVE | SWP_NOSIZE;
  const auto rect = bounds.value_or(Rect{});
  SetWindowPos(window_of(window), window_of(below), rect.x, rect.y, rect.width, rect.height, flags);
}

void minimize_without_activation(WindowHandle window) { ShowWindow(window_of(window), SW_SHOWMINNOACTIVE); }

void restore_without_activation(WindowHandle window) { ShowWindow(window_of(window), SW_SHOWNOACTIVATE); }

void request_window_close(WindowHandle window) { PostMessageW(window_of(window), WM_CLOSE, 0, 0); }

void allow_foreground_change() { AllowSetForegroundWindow(ASFW_ANY); }

}  // namespace mirn::platform
