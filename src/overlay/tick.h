#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "config/config.h"
#include "overlay/layout.h"
#include "overlay/scene.h"
#include "platform/clock.h"
#include "platform/overlay_window.h"

// The overlay window's state and what it does on each timer tick and mouse event. All of it lives on the window's
// thread.

namespace mirn {

struct OverlayWindowState {
  OverlayWindowState(platform::OverlaySurface& surface, std::function<std::set<platform::ProcessId>()> find_game,
                     OverlayConfig settings, OverlayLayout layout, std::int64_t session_start)
      : surface(surface),
        find_game_processes(std::move(find_game)),
        settings(std::move(settings)),
        masks(surface),
        layout(std::move(layout)),
        session_start(session_start) {}

  platform::OverlaySurface& surface;
  std::function<std::set<platform::ProcessId>()> find_game_processes;
  OverlayConfig settings;
  std::vector<WidgetBox> boxes;
  std::string frame_key;  ///< Empty: the next tick draws.
  std::deque<Instant> left_clicks;
  std::deque<Instant> right_clicks;
  std::optional<std::string> dragged;
  int grab_x = 0;
  int grab_y = 0;
  std::optional<Instant> last_edit_check;
  std::optional<Instant> last_game_search;
  WidgetBox done;
  DrawnTiles drawn;  ///< Of the frame on screen.
  TextMasks masks;
  OverlayLayout layout;
  std::int64_t session_start;  ///< Unix milliseconds.
  double scale = 1.0;
  platform::WindowHandle game = 0;
  int client_width = 0;
  int client_height = 0;
  bool edit = false;
  bool left_held = false;
  bool right_held = false;
  bool shown = false;
  bool game_focused = false;
  std::uint64_t frames_drawn = 0;
};

/// Drops the clicks older than one second before `now` and gives the left and right counts.
std::pair<std::size_t, std::size_t> count_recent_clicks(OverlayWindowState& state, Instant now);

void overlay_tick(OverlayWindowState& state);
/// A press counts once, only while the game has the focus and edit mode is off.
void record_mouse_buttons(OverlayWindowState& state, std::uint16_t flags);
void overlay_left_down(OverlayWindowState& state, int x, int y);
void overlay_mouse_move(OverlayWindowState& state, int x, int y);
/// Drops the widget where the button went up: moves that arrived just before may have been merged away.
void overlay_left_up(OverlayWindowState& state, int x, int y);

/// Hands the window's events to the state, and ignores one that arrives while another is being handled.
class OverlayController : public platform::OverlayEvents {
 public:
  explicit OverlayController(OverlayWindowState& state) : state_(state) {}
  void on_tick() override;
  void on_mouse_buttons(std::uint16_t flags) override;
  void on_left_down(int x, int y) override;
  void on_mouse_move(int x, int y) override;
  void on_left_up(int x, int y) override;

 private:
  template <class Handler>
  void guarded(Handler handler);

  OverlayWindowState& state_;
  bool busy_ = false;
};

}  // namespace mirn
