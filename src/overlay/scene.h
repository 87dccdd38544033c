#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "config/config.h"
#include "overlay/canvas.h"
#include "overlay/layout.h"

// One frame of the overlay: the mouse-button boxes, the clock and status panel, the notes, the crosshair and, in
// edit mode, the outlines and the Done banner. Pure drawing; the tick decides when a frame is needed.

namespace mirn {

/// Text masks by (size, text), so the same labels are rendered once. Emptied on a miss beyond 400 masks.
class TextMasks {
 public:
  explicit TextMasks(platform::OverlaySurface& surface) : surface_(surface) {}
  std::shared_ptr<const platform::TextMask> get(std::string_view text, int size);
  std::size_t size() const { return masks_.size(); }

 private:
  platform::OverlaySurface& surface_;
  std::map<std::pair<int, std::string>, std::shared_ptr<const platform::TextMask>, std::less<>> masks_;
};

/// A widget as drawn, in client pixels; the Done button also takes this form.
struct WidgetBox {
  std::string name;
  int x = 0;
  int y = 0;
  int w = 0;
  int h = 0;

  bool contains(int px, int py) const { return w > 0 && px >= x && px < x + w && py >= y && py < y + h; }
};

struct SceneInputs {
  bool left_pressed = false;
  bool right_pressed = false;
  std::size_t left_clicks = 0;
  std::size_t right_clicks = 0;
  int width = 0;
  int height = 0;
  bool edit = false;
  std::string clock;  ///< "HH:MM"
  std::int64_t session_seconds = 0;
  std::string status;
  OverlayConfig settings;
  std::vector<std::string> notes;
  OverlayLayout layout;
};

struct Scene {
  std::vector<WidgetBox> boxes;  ///< In drawing order.
  WidgetBox done;                ///< Width 0 outside edit mode.
};

/// Everything a frame shows, as one text: an unchanged key needs no new frame.
std::string frame_key(const SceneInputs& inputs);

/// round(n × scale), halves away from zero, saturated; 0 when not a number.
int scaled(double n, double scale);

/// Draws onto `frame`, which the caller has cleared (`clear_frame`), of inputs.width by inputs.height.
Scene draw_scene(Frame frame, const SceneInputs& inputs, double scale, TextMasks& masks);

}  // namespace mirn
