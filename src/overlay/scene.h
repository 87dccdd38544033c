#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "config/config.h"
#include "overlay/canvas.h"
#include "overlay/layout.h"

// One frame of the overlay: the mouse-button boxes, the clock and status panel, the notes, the crosshair and, in
// edit mode, the outlines and the Done banner. Pure drawing; the tick decides when a frame is needed.

namespace mirn {

/// Text masks, so the same labels are rendered once: the 400 used last are kept, far more than a frame shows.
class TextMasks {
 public:
  explicit TextMasks(platform::OverlaySurface& surface) : surface_(surface) {}
  std::shared_ptr<const platform::TextMask> get(std::string_view text, int size);
  /// The longest beginning of `text` that fits `room` pixels, with an ellipsis; the whole text when it fits or
  /// when not even one character does. Only the result is kept: the tries on the way are not.
  std::shared_ptr<const platform::TextMask> fitted(std::string_view text, int size, int room);
  std::size_t size() const { return masks_.size(); }

 private:
  /// Size, room (-1 for the whole text), text.
  using Key = std::tuple<int, int, std::string>;
  struct Entry {
    std::shared_ptr<const platform::TextMask> mask;
    std::uint64_t used = 0;
  };

  std::shared_ptr<const platform::TextMask> find(const Key& key);
  void keep(Key key, std::shared_ptr<const platform::TextMask> mask);

  platform::OverlaySurface& surface_;
  std::map<Key, Entry> masks_;
  std::uint64_t uses_ = 0;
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
