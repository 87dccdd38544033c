/*
 * Drives the overlay window from timer ticks and mouse events that all work on one state object. A
 * tick finds the game, decides whether the overlay may be seen, and redraws only when the text key
 * of the frame's inputs differs from the last one; clearing that key is how other code here asks
 * for a redraw. Edit mode follows a flag file, and while it is on, the boxes from the last drawn
 * scene are the targets for dragging.
 */
#include "overlay/tick.h"

#include <algorithm>

#include "overlay/shared.h"
#include "platform/files.h"

namespace mirn {
namespace {

constexpr auto kGameSearchEvery = 500ms;
constexpr auto kEditCheckEvery = 400ms;
constexpr int kSmallest = 100;
constexpr double kFurthest = 0.98;

// Refreshes the game's window handle at most about every 500 ms; between searches the ticks use
// the stored handle, which is 0 when no game process was found.
void search_game_window(OverlayWindowState& state, Instant now) {
  // Also without a window: a process snapshot on every 15 ms tick would cost the game frames.
  if (state.last_game_search && now - *state.last_game_search <= kGameSearchEvery) return;
  const auto processes = state.find_game_processes();
  state.game = processes.empty() ? 0 : state.surface.find_game_window(processes);
  state.last_game_search = now;
}

// Reached in two ways, by the flag file disappearing and by a click on the done box. Clicks pass
// through to the game again, and the cleared key makes the next visible tick draw without the edit
// view.
void leave_edit_mode(OverlayWindowState& state) {
  state.edit = false;
  state.dragged.reset();
  state.surface.set_click_through(true);
  save_overlay_layout(state.layout);
  state.frame_key.clear();
}

void check_edit_flag(OverlayWindowState& state, Instant now) {
  if (state.last_edit_check && now - *state.last_edit_check <= kEditCheckEvery) return;
  state.last_edit_check = now;
  const bool flag = static_cast<bool>(platform::file_info(overlay_edit_flag_path()));
  // Acts only on a change, so a drag in progress is not reset at each check while the flag file
  // stays in place.
  if (flag == state.edit) return;
  if (flag) {
    state.edit = true;
    state.dragged.reset();
    state.surface.set_click_through(false);
    state.frame_key.clear();
  } else {
    leave_edit_mode(state);
  }
}

void hide(OverlayWindowState& state) {
  if (!state.shown) return;
  state.surface.hide();
  state.shown = false;
}

SceneInputs frame_inputs(OverlayWindowState& state, Instant now, int width, int height) {
  const auto [left, right] = count_recent_clicks(state, now);
  // A button may be held outside the game or in edit mode; it is then shown as not pressed, though
  // the held state itself is kept.
  const bool counting = state.game_focused && !state.edit;
  const auto unix_now = unix_time_ms();
  return {
      .left_pressed = state.left_held && counting,
      .right_pressed = state.right_held && counting,
      .left_clicks = left,
      .right_clicks = right,
      .width = width,
      .height = height,
      .edit = state.edit,
      .clock = format_local_time(unix_now, "%H:%M"),
      .session_seconds = (unix_now - state.session_start) / 1000,
      .status = overlay_status_text(),
      .settings = state.settings,
      .notes = active_overlay_notes(now),
      .layout = state.layout,
  };
}

// Marks the button held even when the press does not count, so a repeated press report without a
// release between adds nothing once the game has the focus.
void record_press(std::deque<Instant>& ring, bool& held, bool counting) {
  if (counting && !held) ring.push_back(steady_now());
  held = true;
}

}  // namespace

std::pair<std::size_t, std::size_t> count_recent_clicks(OverlayWindowState& state, Instant now) {
  // Clicks are appended in time order, so looking at the front is enough. One exactly a second old
  // still counts.
  for (auto* ring : {&state.left_clicks, &state.right_clicks}) {
    while (!ring->empty() && ring->front() < now - 1s) ring->pop_front();
  }
  return {state.left_clicks.size(), state.right_clicks.size()};
}

void overlay_tick(OverlayWindowState& state) {
  const auto now = steady_now();
  // The exchange runs first, so the request is used up even during a drag, when the layout in
  // memory is kept instead of the file's.
  if (overlay_layout_reload().exchange(false) && !state.dragged) state.layout = load_overlay_layout();
  state.settings = overlay_settings();
  search_game_window(state, now);

  const auto focus = state.game != 0 ? state.surface.game_focus(state.game) : platform::GameFocus{};
  state.game_focused = focus.focused;
  check_edit_flag(state, now);
  // Edit mode keeps the overlay visible without the game's focus, but a minimised game hides it in
  // either mode.
  if (focus.minimized || (!state.game_focused && !state.edit)) return hide(state);

  const auto area = state.surface.client_area(state.game);
  if (!area || area->width < kSmallest || area->height < kSmallest) return;
  const int dpi = state.surface.dpi(state.game);
  // A window at 144 dpi with a scale setting of 2 gives 1.5 * 2 = 3. A dpi of zero or less is
  // taken as 96, a factor of 1.
  state.scale = (dpi > 0 ? dpi : 96) / 96.0 * state.settings.scale;

  const auto inputs = frame_inputs(state, now, area->width, area->height);
  auto key = frame_key(inputs);
  // The key survives hiding, so it is not enough alone: a hidden overlay must go on to be
  // presented and shown again even when its content is the same.
  if (key == state.frame_key && state.shown) return state.surface.keep_on_top(*area);
  state.frame_key = std::move(key);
  state.client_width = area->width;
  state.client_height = area->height;

  auto* pixels = state.surface.frame(area->width, area->height);
  if (!pixels) {
    // So that the next tick tries again rather than taking the key as drawn. The old frame is gone, and the next
    // may come at its address with anything in it, so that one is cleared whole.
    state.frame_key.clear();
    state.drawn = {};
    return;
  }
  const Frame frame{pixels, area->width, area->height, &state.drawn};
  clear_frame(frame);
  auto scene = draw_scene(frame, inputs, state.scale, state.masks);
  // Kept for overlay_left_down, so a click is tested against what was last drawn.
  state.boxes = std::move(scene.boxes);
  state.done = std::move(scene.done);
  ++state.frames_drawn;
  state.surface.present(*area);
  // Shown only after the frame is presented, so the window does not appear with earlier content.
  if (!state.shown) {
    state.surface.show();
    state.shown = true;
  }
}

// One report can carry several bits, so each is tested by itself. Releases are taken regardless of
// focus; otherwise a button let go outside the game would stay held and its next press would not
// count.
void record_mouse_buttons(OverlayWindowState& state, std::uint16_t flags) {
  const bool counting = state.game_focused && !state.edit;
  if (flags & 0x0001) record_press(state.left_clicks, state.left_held, counting);
  if (flags & 0x0002) state.left_held = false;
  if (flags & 0x0004) record_press(state.right_clicks, state.right_held, counting);
  if (flags & 0x0008) state.right_held = false;
}

void overlay_left_down(OverlayWindowState& state, int x, int y) {
  if (!state.edit) return;
  if (state.done.contains(x, y)) {
    // Without this, check_edit_flag would find the file again and switch edit mode back on.
    std::ignore = platform::remove_file(overlay_edit_flag_path());
    return leave_edit_mode(state);
  }
  const auto box = std::ranges::find_if(state.boxes, [&](const WidgetBox& b) { return b.contains(x, y); });
  if (box == state.boxes.end()) return;
  state.dragged = box->name;
  // Remembers where inside the box it was taken: a press at x 130 on a box at 100 keeps 30, so
  // moving to 230 puts the box at 200 without a jump.
  state.grab_x = x - box->x;
  state.grab_y = y - box->y;
  state.surface.capture_mouse(true);
}

void overlay_mouse_move(OverlayWindowState& state, int x, int y) {
  if (!state.dragged || state.client_width <= 0 || state.client_height <= 0) return;
  // Positions are stored as fractions of the client area, so they follow its size: 200 of 1000
  // pixels becomes 0.2. The upper limit keeps the corner of a widget from reaching the far edge.
  state.layout[*state.dragged] = {
      std::clamp(static_cast<double>(x - state.grab_x) / state.client_width, 0.0, kFurthest),
      std::clamp(static_cast<double>(y - state.grab_y) / state.client_height, 0.0, kFurthest),
  };
  state.frame_key.clear();
}

void overlay_left_up(OverlayWindowState& state, int x, int y) {
  if (!state.dragged) return;
  overlay_mouse_move(state, x, y);
  state.dragged.reset();
  state.surface.capture_mouse(false);
  // The file is written once per drag, here, and not on every move.
  save_overlay_layout(state.layout);
}

// A surface call inside a handler may deliver another event on the same thread. That one is
// dropped, not queued, and a plain bool is enough because no second thread is involved.
template <class Handler>
void OverlayController::guarded(Handler handler) {
  if (busy_) return;
  busy_ = true;
  handler();
  busy_ = false;
}

void OverlayController::on_tick() {
  guarded([&] { overlay_tick(state_); });
}
void OverlayController::on_mouse_buttons(std::uint16_t flags) {
  guarded([&] { record_mouse_buttons(state_, flags); });
}
void OverlayController::on_left_down(int x, int y) {
  guarded([&] { overlay_left_down(state_, x, y); });
}
void OverlayController::on_mouse_move(int x, int y) {
  guarded([&] { overlay_mouse_move(state_, x, y); });
}
void OverlayController::on_left_up(int x, int y) {
  guarded([&] { overlay_left_up(state_, x, y); });
}

}  // namespace mirn
