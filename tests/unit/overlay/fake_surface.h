#pragma once

#include <algorithm>
#include <set>
#include <vector>

#include "overlay/canvas.h"
#include "platform/overlay_window.h"

namespace mirn {

/// The desktop for the overlay's tick: one game window whose focus and size the test sets, and text drawn as solid
/// blocks, 7 pixels a character plus the 2 of the mask's margin, one size high.
class FakeSurface : public platform::OverlaySurface {
 public:
  platform::WindowHandle game_window = 7;
  bool game_shown = true;
  platform::GameFocus focus{.focused = true, .minimized = false};
  platform::Rect area{100, 50, 800, 600};
  int system_dpi = 96;
  std::vector<std::uint32_t> pixels;
  int width = 0;
  int height = 0;
  int presents = 0;
  int searches = 0;
  int renders = 0;
  bool shown = false;
  bool click_through = true;
  bool captured = false;
  bool frame_fails = false;

  Frame as_frame() { return {pixels.data(), width, height}; }
  std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }

  platform::WindowHandle find_game_window(const std::set<platform::ProcessId>&) override {
    ++searches;
    return game_shown ? game_window : 0;
  }
  platform::GameFocus game_focus(platform::WindowHandle) override { return focus; }
  std::optional<platform::Rect> client_area(platform::WindowHandle) override { return area; }
  int dpi(platform::WindowHandle) override { return system_dpi; }
  std::uint32_t* frame(int w, int h) override {
    if (frame_fails) {
      // The old frame is gone; the next may come at the same address with anything in it.
      std::ranges::fill(pixels, 0xdeadbeef);
      return nullptr;
    }
    if (w != width || h != height) pixels.assign(static_cast<std::size_t>(w) * h, 0xdeadbeef);
    width = w;
    height = h;
    return pixels.data();
  }
  void present(const platform::Rect&) override { ++presents; }
  void keep_on_top(const platform::Rect&) override {}
  void show() override { shown = true; }
  void hide() override { shown = false; }
  void set_click_through(bool through) override { click_through = through; }
  void capture_mouse(bool capture) override { captured = capture; }
  platform::TextMask render_text(std::string_view text, int size) override {
    ++renders;
    if (text.empty() || size <= 0) return {};
    platform::TextMask mask{static_cast<int>(text.size()) * 7 + 2, size, {}};
    mask.coverage.assign(static_cast<std::size_t>(mask.width) * mask.height, 255);
    return mask;
  }
};

}  // namespace mirn
