/*
 * Carries out the page's title-bar commands on a native window and reports the window's state back
 * to the page as an event. Closing goes through the UI event queue instead of touching the window.
 */
#include "core/window_commands.h"

#include "core/ui_events.h"

namespace mirn {
namespace {

void emit_window_state(bool maximized, bool fullscreen) {
  emit_page_event("window", {{"maximized", maximized}, {"fullscreen", fullscreen}});
}

// Checks the range before the cast, so a number from the page cannot become an edge that does not
// exist.
std::optional<platform::WindowEdge> edge_of(std::int64_t number) {
  const auto first = static_cast<std::int64_t>(platform::WindowEdge::kLeft);
  const auto last = static_cast<std::int64_t>(platform::WindowEdge::kBottomRight);
  if (number < first || number > last) return std::nullopt;
  return static_cast<platform::WindowEdge>(number);
}

// Works along one axis. Origin 0, extent 1920 and window 1280 give 320; a window of 2560 would
// give -320 and is held at the origin.
int centred(int origin, int extent, int window_extent) {
  return std::max(origin + (extent - window_extent) / 2, origin);
}

}  // namespace

void apply_window_command(platform::Window& window, std::string_view name, std::int64_t number) {
  // Both states are read before any command acts, so the toggles below invert the state the user
  // saw.
  const bool fullscreen = window.is_fullscreen();
  const bool maximized = window.is_maximized();
  if (name == "minimize") {
    window.minimize();
  } else if (name == "maximize") {
    if (fullscreen) {
      window.set_fullscreen(false);
      emit_window_state(false, false);
    } else {
      // The resize that follows tells the page.
      window.set_maximized(!maximized);
    }
  } else if (name == "fullscreen") {
    window.set_fullscreen(!fullscreen);
    emit_window_state(window.is_maximized(), !fullscreen);
  } else if (name == "drag") {
    if (!fullscreen) window.begin_drag();
  } else if (name == "resize") {
    const auto edge = edge_of(number);
    // The edges can be dragged only while the window is in its normal state.
    if (edge && !fullscreen && !maximized) window.begin_resize(*edge);
  } else if (name == "close") {
    send_ui_command(Quit{});
  }
}

void emit_window_state(const platform::Window& window) {
  emit_window_state(window.is_maximized(), window.is_fullscreen());
}

void center_on_monitor(platform::Window& window) {
  const auto monitor = window.monitor().bounds;
  const auto outer = window.outer_bounds();
  window.move_to(centred(monitor.x, monitor.width, outer.width), centred(monitor.y, monitor.height, outer.height));
}

}  // namespace mirn
