#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "platform/desktop.h"

// The overlay's own window: see-through, click-through and always on top, over the client area of the game. It
// exists on Windows only; elsewhere `create_overlay_window` fails. Everything but `close_overlay_window` belongs to
// the thread that created the window.

namespace mirn::platform {

/// White text's coverage, one byte per pixel, row by row.
struct TextMask {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> coverage;
};

/// What the window hears; the handlers run on the window's thread inside its message loop.
class OverlayEvents {
 public:
  virtual ~OverlayEvents() = default;
  virtual void on_tick() = 0;
  /// The raw button flags of one mouse event: 1 left down, 2 left up, 4 right down, 8 right up.
  virtual void on_mouse_buttons(std::uint16_t flags) = 0;
  /// Client pixels; these arrive only while the window is not click-through.
  virtual void on_left_down(int x, int y) = 0;
  virtual void on_mouse_move(int x, int y) = 0;
  virtual void on_left_up(int x, int y) = 0;
};

struct GameFocus {
  bool focused = false;  ///< The foreground's root window is the game's or the overlay's.
  bool minimized = true;
};

/// The desktop as the overlay's tick sees it. A class so that the tick runs against a fake in tests.
class OverlaySurface {
 public:
  virtual ~OverlaySurface() = default;
  /// The visible window with the largest client area that belongs to one of `processes`, or is the Store's frame
  /// of "Minecraft" or "Minecraft Preview"; 0 when none.
  virtual WindowHandle find_game_window(const std::set<ProcessId>& processes) = 0;
  virtual GameFocus game_focus(WindowHandle game) = 0;
  /// The game's client area on the screen; none when the window is gone.
  virtual std::optional<Rect> client_area(WindowHandle game) = 0;
  /// 96 when the system does not say.
  virtual int dpi(WindowHandle game) = 0;
  /// The frame's premultiplied pixels (0xAARRGGBB), kept while the size stays; null when it cannot be made.
  virtual std::uint32_t* frame(int width, int height) = 0;
  /// Shows the frame at `area` and keeps the window topmost there.
  virtual void present(const Rect& area) = 0;
  virtual void keep_on_top(const Rect& area) = 0;
  virtual void show() = 0;
  virtual void hide() = 0;
  virtual void set_click_through(bool through) = 0;
  virtual void capture_mouse(bool capture) = 0;
  /// `text` in "Segoe UI Semibold" at `size` pixels, one pixel in from the left; empty when it cannot be drawn.
  virtual TextMask render_text(std::string_view text, int size) = 0;
};

class OverlayWindow : public OverlaySurface {
 public:
  /// Raw mouse buttons (also in the background) and the 15 ms timer, both to `events`, which must outlive the
  /// window. Failures are ignored: the overlay then only misses clicks or ticks.
  virtual void start(OverlayEvents& events) = 0;
  /// Until the window is destroyed.
  virtual void run_message_loop() = 0;
};

/// Creates the hidden overlay window and publishes it for `close_overlay_window`. Fails when there is no window.
Result<std::unique_ptr<OverlayWindow>> create_overlay_window();

/// Asks the overlay window to close, which ends its message loop. Any thread; nothing when there is no window.
void close_overlay_window();

}  // namespace mirn::platform
