// Times the overlay's frames at 3840 x 2160 beside a memset of the same buffer. Each line: what, microseconds (the
// fastest of many runs, the three taken in turns). "redraw" clears the last frame and draws every widget, the
// crosshair and the edit decorations at scale 2, as the tick does, with the widgets in the other of two places each
// time; "unchanged" is a tick whose scene has not changed, which must draw nothing.

#include <fmt/format.h>

#include <array>
#include <cstring>
#include <vector>

#include "base/encoding.h"
#include "core/files.h"
#include "overlay/shared.h"
#include "overlay/tick.h"
#include "platform/crypto.h"
#include "platform/environment.h"
#include "turns.h"

namespace {

using namespace mirn;

constexpr int kWidth = 3840;
constexpr int kHeight = 2160;

// Text as solid blocks: the font's rasteriser is not what is measured, and its masks are cached anyway.
class BenchSurface : public platform::OverlaySurface {
 public:
  std::vector<std::uint32_t> pixels = std::vector<std::uint32_t>(static_cast<std::size_t>(kWidth) * kHeight);
  std::uint64_t frames = 0;

  platform::WindowHandle find_game_window(const std::set<platform::ProcessId>&) override { return 1; }
  platform::GameFocus game_focus(platform::WindowHandle) override { return {.focused = true, .minimized = false}; }
  std::optional<platform::Rect> client_area(platform::WindowHandle) override {
    return platform::Rect{0, 0, kWidth, kHeight};
  }
  int dpi(platform::WindowHandle) override { return 192; }
  std::uint32_t* frame(int, int) override { return pixels.data(); }
  void present(const platform::Rect&) override { ++frames; }
  void keep_on_top(const platform::Rect&) override {}
  void show() override {}
  void hide() override {}
  void set_click_through(bool) override {}
  void capture_mouse(bool) override {}
  platform::TextMask render_text(std::string_view text, int size) override {
    platform::TextMask mask{static_cast<int>(text.size()) * size / 2 + 2, size, {}};
    mask.coverage.assign(static_cast<std::size_t>(mask.width) * mask.height, 200);
    return mask;
  }
};

SceneInputs busy_scene() {
  SceneInputs inputs;
  inputs.left_pressed = true;
  inputs.left_clicks = 14;
  inputs.right_clicks = 3;
  inputs.width = kWidth;
  inputs.height = kHeight;
  inputs.edit = true;
  inputs.clock = "21:47";
  inputs.session_seconds = 5025;
  inputs.status = "Quarlix · 128 online";
  inputs.settings.crosshair = true;
  inputs.settings.cross_style = "plusdot";
  inputs.settings.cross_size = 40;
  inputs.notes = {"Alex: gg", "Sam is now online", std::string(200, 'w')};
  inputs.layout = default_overlay_layout();
  return inputs;
}

// Every widget away from where the defaults put it, and not over its old place.
OverlayLayout moved_layout() { return {{"keys", {0.4, 0.75}}, {"info", {0.3, 0.3}}, {"notes", {0.55, 0.5}}}; }

}  // namespace

int main() {
  const auto folder =
      platform::temp_directory().child("mirn-bench-overlay-" + to_hex(platform::random_bytes(8))).value();
  std::ignore = create_directories(folder);
  platform::set_environment_variable("APPDATA", folder.text());

  BenchSurface surface;
  auto* pixels = surface.pixels.data();
  const auto bytes = surface.pixels.size() * sizeof(std::uint32_t);
  const auto memset = [&] {
    std::memset(pixels, 0, bytes);
    // Keeps the store from being dropped as dead.
    asm volatile("" : : "r"(pixels) : "memory");
  };

  TextMasks masks(surface);
  DrawnTiles tiles;
  const Frame frame{pixels, kWidth, kHeight, &tiles};
  std::array<SceneInputs, 2> scenes{busy_scene(), busy_scene()};
  scenes[1].layout = moved_layout();
  std::size_t next = 0;
  const auto redraw = [&] {
    clear_frame(frame);
    draw_scene(frame, scenes[next], 2.0, masks);
    next = 1 - next;
    asm volatile("" : : "r"(pixels) : "memory");
  };
  // A new frame is cleared whole once, as the overlay's first frame at each size is.
  redraw();

  OverlayConfig settings;
  settings.enabled = settings.crosshair = true;
  set_overlay_settings(settings);
  OverlayWindowState state(
      surface, [] { return std::set<platform::ProcessId>{1}; }, settings, default_overlay_layout(), unix_time_ms());
  overlay_tick(state);
  const auto drawn_before = surface.frames;
  // The redraw's own tiles keep the tick's frame apart from its drawing, so the tick still finds nothing changed.
  const auto fastest = bench::lowest_in_turns(
      10, {[&] { return bench::fastest_of(3, memset); }, [&] { return bench::fastest_of(3, redraw); },
           [&] { return bench::fastest_of(20, [&] { overlay_tick(state); }); }});
  // The session seconds change once a second; a run this short sees at most one such frame.
  const auto drawn = surface.frames - drawn_before;

  fmt::print("what microseconds\n");
  fmt::print("memset {:.1f}\n", fastest[0]);
  fmt::print("redraw {:.1f}\n", fastest[1]);
  fmt::print("unchanged {:.1f}\n", fastest[2]);
  fmt::print("unchanged-frames {}\n", drawn);
  std::ignore = remove_tree(folder);
}
