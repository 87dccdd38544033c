#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/overlay_window.h"

// Drawing into the overlay's frame: premultiplied 0xAARRGGBB pixels, top row first. Everything skips the pixels
// outside the frame and does nothing without one. Integer arithmetic throughout, divided by 255 as the window's
// blending expects.

namespace mirn {

struct Frame;

/// The tiles of one frame that have been drawn on since it was last cleared. Outside them every pixel is 0, so a
/// new frame needs to clear only them, not the whole frame.
class DrawnTiles {
 public:
  static constexpr int kTile = 32;

  /// Marks the tiles under the pixels from (x0, y0) up to, not including, (x1, y1). Outside the frame: nothing.
  void mark(int x0, int y0, int x1, int y1);
  /// Makes every pixel of `frame` 0 and forgets the marks: only the marked tiles when the marks are of this frame
  /// (the same pixels at the same size), else the whole frame, which the marks follow from then on.
  void clear(const Frame& frame);

 private:
  void clear_marked(const Frame& frame);

  const std::uint32_t* pixels_ = nullptr;
  int width_ = 0;
  int height_ = 0;
  int columns_ = 0;
  std::vector<std::uint8_t> marked_;
};

struct Frame {
  std::uint32_t* pixels = nullptr;
  int width = 0;
  int height = 0;
  DrawnTiles* drawn = nullptr;  ///< When given, every drawing function marks what it changes.
};

/// Makes every pixel 0: with `frame.drawn`, see `DrawnTiles::clear`.
void clear_frame(Frame frame);

/// Straight colour: red in the lowest byte, then green, blue, alpha.
using Colour = std::uint32_t;

constexpr Colour rgba(std::uint32_t red, std::uint32_t green, std::uint32_t blue, std::uint32_t alpha) {
  return red | green << 8 | blue << 16 | alpha << 24;
}

/// A rectangle with anti-aliased corners of radius `r`, which shrinks to fit half the smaller side.
void fill_round_rect(Frame frame, int x, int y, int w, int h, int r, Colour colour);

/// One pixel at full coverage, as the rectangle would draw it.
void blend_pixel(Frame frame, int x, int y, Colour colour);

/// The mask's top-left at (x, y), in the colour's red, green and blue; the coverage is the alpha.
void blend_mask(Frame frame, const platform::TextMask& mask, int x, int y, Colour colour);

/// "#rrggbb" (any number of leading '#') with `alpha`; black with `alpha` when it does not read.
Colour parse_overlay_colour(std::string_view text, std::uint8_t alpha);

}  // namespace mirn
