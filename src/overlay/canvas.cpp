/*
 * Paints into a pixel buffer by blending colours over what is already there, and clears that
 * buffer cheaply between frames. A frame goes through `clear_frame` first and then the drawing
 * functions, which clip to its bounds and report the touched area to `DrawnTiles`. The next clear
 * zeroes just those tiles. The order matters: the tile grid takes its size from the clear, so
 * marks made before the first one are dropped.
 */
#include "overlay/canvas.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <optional>
#include <utility>

namespace mirn {
namespace {

std::uint32_t channel(Colour colour, int shift) { return (colour >> shift) & 0xff; }

// Source over, with the colour's channels at alpha `a`.
void blend(std::uint32_t& pixel, Colour colour, std::uint32_t a) {
  // `a` must lie within 0 to 255, since a larger value would wrap this unsigned subtraction.
  const std::uint32_t keep = 255 - a;
  const auto mix = [&](std::uint32_t source, int shift) {
    // Both divisions truncate: source 200 at alpha 128 over a stored 100 gives 100 + 49 = 149.
    return (source * a / 255 + ((pixel >> shift) & 0xff) * keep / 255) << shift;
  };
  // Red and blue change places here, because a colour has red in its lowest byte and a pixel has
  // blue there.
  pixel = mix(channel(colour, 16), 0) | mix(channel(colour, 8), 8) | mix(channel(colour, 0), 16) |
          (a + (pixel >> 24) * keep / 255) << 24;
}

bool inside(Frame frame, int x, int y) { return x >= 0 && y >= 0 && x < frame.width && y < frame.height; }

void mark_drawn(Frame frame, int x0, int y0, int x1, int y1) {
  if (frame.drawn) frame.drawn->mark(x0, y0, x1, y1);
}

void clear_span(const Frame& frame, int y, int x0, int x1) {
  std::memset(frame.pixels + static_cast<std::ptrdiff_t>(y) * frame.width + x0, 0,
              static_cast<std::size_t>(x1 - x0) * sizeof(std::uint32_t));
}

void clear_whole(const Frame& frame) {
  std::memset(frame.pixels, 0,
              static_cast<std::size_t>(frame.width) * static_cast<std::size_t>(frame.height) * sizeof(std::uint32_t));
}

// The corner centre of row or column `i` of `n`, or none in the straight middle part.
std::optional<int> corner_centre(int i, int n, int r) {
  // With n = 10 and r = 3, indexes 0 to 2 give 3, 7 to 9 give 6, and 3 to 6 give none. A radius of
  // 0 gives none for every index from 0 to n - 1.
  if (i < r) return r;
  if (i >= n - r) return n - r - 1;
  return std::nullopt;
}

}  // namespace

void DrawnTiles::mark(int x0, int y0, int x1, int y1) {
  x0 = std::max(x0, 0);
  y0 = std::max(y0, 0);
  x1 = std::min(x1, width_);
  y1 = std::min(y1, height_);
  if (x0 >= x1 || y0 >= y1) return;
  // The end is exclusive, so the last tile is found from the last pixel: columns 30 up to 65 mark
  // tiles 0 to 2, and an end of 64 would stop at tile 1.
  for (int row = y0 / kTile; row <= (y1 - 1) / kTile; ++row) {
    const auto first = marked_.begin() + static_cast<std::ptrdiff_t>(row) * columns_;
    std::fill(first + x0 / kTile, first + (x1 - 1) / kTile + 1, std::uint8_t{1});
  }
}

// Joins neighbouring marked tiles into runs, so each pixel row takes one memset per run. Marked
// columns 1, 2 and 5 become (1, 3) and (5, 6), which clear pixels 32 to 95 and 160 to 191.
void DrawnTiles::clear_marked(const Frame& frame) {
  std::vector<std::pair<int, int>> runs;
  for (int row = 0; row * kTile < height_; ++row) {
    runs.clear();
    const auto* tiles = marked_.data() + static_cast<std::ptrdiff_t>(row) * columns_;
    for (int column = 0; column < columns_; ++column) {
      if (!tiles[column]) continue;
      if (!runs.empty() && runs.back().second == column) {
        ++runs.back().second;
      } else {
        runs.emplace_back(column, column + 1);
      }
    }
    // The bottom and right tiles may stick out of the frame, so both ends are cut to its size.
    const int last_y = std::min(height_, (row + 1) * kTile);
    for (int y = row * kTile; y < last_y && !runs.empty(); ++y) {
      for (const auto& [first, last] : runs) clear_span(frame, y, first * kTile, std::min(width_, last * kTile));
    }
  }
  std::ranges::fill(marked_, std::uint8_t{0});
}

void DrawnTiles::clear(const Frame& frame) {
  if (!frame.pixels) return;
  // The marks say nothing about another buffer or another size, so those take the full clear
  // below.
  if (frame.pixels == pixels_ && frame.width == width_ && frame.height == height_) return clear_marked(frame);
  clear_whole(frame);
  pixels_ = frame.pixels;
  width_ = frame.width;
  height_ = frame.height;
  // Rounded up so that a partial tile at the edge has its own mark: a width of 100 needs 4
  // columns.
  columns_ = (width_ + kTile - 1) / kTile;
  marked_.assign(static_cast<std::size_t>(columns_) * ((height_ + kTile - 1) / kTile), 0);
}

void clear_frame(Frame frame) {
  if (frame.drawn) return frame.drawn->clear(frame);
  if (frame.pixels) clear_whole(frame);
}

void fill_round_rect(Frame frame, int x, int y, int w, int h, int r, Colour colour) {
  if (!frame.pixels) return;
  // An odd side keeps a straight middle: a width of 5 cuts the radius to 2 and leaves column 2
  // between the corners.
  if (w < 2 * r) r = w / 2;
  if (h < 2 * r) r = h / 2;
  if (h < 1 || w < 1) return;
  const std::uint32_t alpha = colour >> 24;
  if (alpha == 0) return;
  // Only the rows and columns inside the frame are visited, so a huge rectangle costs no more than the frame.
  const int first_row = std::max(0, -y);
  // Rows and columns count from the rectangle's own corner. At x = 80, a width of 50 in a frame
  // 100 wide stops at column 20.
  const int last_row = std::min(h, frame.height - y);
  const int first_column = std::max(0, -x);
  const int last_column = std::min(w, frame.width - x);
  // Wholly beside the frame on one axis: the straight part's bounds below would cross.
  if (first_row >= last_row || first_column >= last_column) return;
  mark_drawn(frame, x + first_column, y + first_row, x + last_column, y + last_row);
  // Over a cleared pixel, which most are, full coverage gives the same value every time.
  std::uint32_t solid = 0;
  // Blending over 0 yields the premultiplied colour, which `cover` can then store without
  // repeating the arithmetic.
  blend(solid, colour, alpha);
  const auto cover = [&](std::uint32_t& pixel, std::uint32_t coverage) {
    if (coverage == 255 && pixel == 0) {
      pixel = solid;
    } else if (coverage * alpha >= 255) {
      blend(pixel, colour, coverage * alpha / 255);
    }
  };
  for (int i = first_row; i < last_row; ++i) {
    const auto gi = corner_centre(i, h, r);
    std::uint32_t* row = frame.pixels + static_cast<std::ptrdiff_t>(y + i) * frame.width + x;
    const auto corner = [&](int j) {
      // `d` runs from 0 (full) to 1 (none) across the one-pixel edge. With r = 4, a pixel 4
      // straight out from the centre has d = 0.5 and coverage 127. The centre may be dereferenced
      // because the loops below pass only corner columns.
      const double d = std::hypot(j - *corner_centre(j, w, r), i - *gi) - r + 0.5;
      if (d < 1) cover(row[j], d > 0 ? static_cast<std::uint32_t>((1 - d) * 255) : 255);
    };
    // Between a row's corners, and in the rows between the corners, every pixel is fully covered.
    const int straight_from = gi ? std::clamp(r, first_column, last_column) : first_column;
    const int straight_to = gi ? std::clamp(w - r, straight_from, last_column) : last_column;
    for (int j = first_column; j < straight_from; ++j) corner(j);
    for (int j = straight_from; j < straight_to; ++j) cover(row[j], 255);
    for (int j = straight_to; j < last_column; ++j) corner(j);
  }
}

void blend_pixel(Frame frame, int x, int y, Colour colour) {
  if (!frame.pixels || !inside(frame, x, y)) return;
  const std::uint32_t alpha = colour >> 24;
  if (alpha * 255 < 255) return;
  mark_drawn(frame, x, y, x + 1, y + 1);
  blend(frame.pixels[static_cast<std::ptrdiff_t>(y) * frame.width + x], colour, alpha);
}

// The alpha of `colour` is not used, so a translucent colour draws text as strongly as an opaque
// one.
void blend_mask(Frame frame, const platform::TextMask& mask, int x, int y, Colour colour) {
  if (!frame.pixels) return;
  const int first_row = std::max(0, -y);
  const int last_row = std::min(mask.height, frame.height - y);
  const int first_column = std::max(0, -x);
  const int last_column = std::min(mask.width, frame.width - x);
  // For a mask wholly outside the frame the bounds cross; `mark` ignores such an area and the
  // loops do not run.
  mark_drawn(frame, x + first_column, y + first_row, x + last_column, y + last_row);
  for (int i = first_row; i < last_row; ++i) {
    const std::uint8_t* coverage = mask.coverage.data() + static_cast<std::ptrdiff_t>(i) * mask.width;
    std::uint32_t* row = frame.pixels + static_cast<std::ptrdiff_t>(y + i) * frame.width + x;
    for (int j = first_column; j < last_column; ++j) {
      if (coverage[j] != 0) blend(row[j], colour, coverage[j]);
    }
  }
}

Colour parse_overlay_colour(std::string_view text, std::uint8_t alpha) {
  while (text.starts_with('#')) text.remove_prefix(1);
  // `from_chars` accepts no plus sign, so a single one is dropped first.
  if (text.starts_with('+')) text.remove_prefix(1);
  std::uint32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
  // The whole text must be read as hexadecimal, so trailing characters also give black. Short
  // forms are not expanded: "f00" is the number 0x000f00, a green of 15.
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) return rgba(0, 0, 0, alpha);
  return rgba((value >> 16) & 0xff, (value >> 8) & 0xff, value & 0xff, alpha);
}

}  // namespace mirn
