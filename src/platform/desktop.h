#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/environment.h"

// The top-level windows of all programs. Any thread may call these; without a display there are no windows.

namespace mirn::platform {

/// An HWND or an X11 window; 0 is none.
using WindowHandle = std::uintptr_t;

/// In physical pixels.
struct Rect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;

  bool operator==(const Rect&) const = default;
};

struct DesktopWindow {
  WindowHandle handle = 0;
  ProcessId process = 0;
  std::string class_name;
  std::string title;
  bool visible = false;
  bool minimized = false;
  Rect bounds;
};

std::vector<DesktopWindow> list_desktop_windows();
WindowHandle foreground_window();
/// The process that owns the window; 0 when it is gone or does not say.
ProcessId window_process(WindowHandle window);
bool is_window_minimized(WindowHandle window);
/// The inside of the window, without its frame, in screen pixels; nothing when the window is gone.
std::optional<Rect> window_client_area(WindowHandle window);

/// The desktop rectangles of the first graphics adapter's display outputs, in the order in which the screen source
/// of the video encoder numbers them. Empty where the system does not say, and on X11, whose screen source takes
/// the whole display.
std::vector<Rect> display_outputs();

/// Restores the window and brings it to the front.
void raise_window(WindowHandle window);

/// Takes the window out of the always-on-top band, without moving or activating it.
void lower_from_topmost(WindowHandle window);
/// Minimises or restores the window without giving it the focus, so that a game keeps its own.
void minimize_without_activation(WindowHandle window);
void restore_without_activation(WindowHandle window);
/// As if the user had pressed its close button.
void request_window_close(WindowHandle window);

/// Lays `window` directly under `below` in the z-order without activating it; with `bounds` it also takes them.
void put_window_behind(WindowHandle window, WindowHandle below, const std::optional<Rect>& bounds);

/// Lets a program that we are starting take the foreground.
void allow_foreground_change();

}  // namespace mirn::platform
