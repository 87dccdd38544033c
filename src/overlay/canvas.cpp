#include "overlay/canvas.h"

#include <charconv>
#include <cmath>
#include <optional>

namespace mirn {
namespace {

std::uint32_t channel(Colour colour, int shift) { return (colour >> shift) & 0xff; }

// Source over, with the colour's channels at alpha `a`.
void blend(std::uint32_t& pixel, Colour colour, std::uint32_t a) {
  const std::uint32_t keep = 255 - a;
  const auto mix = [&](std::uint32_t source, int shift) {
    return (source * a / 255 + ((pixel >> shift) & 0xff) * keep / 255) << shift;
  };
  pixel = mix(channel(colour, 16), 0) | mix(channel(colour, 8), 8) | mix(channel(colour, 0), 16) |
          (a + (pixel >> 24) * keep / 255) << 24;
}

bool inside(Frame frame, int x, int y) { return x >= 0 && y >= 0 && x < frame.width && y < frame.height; }

// The corner centre of row or column `i` of `n`, or none in the straight middle part.
std::optional<int> corner_centre(int i, int n, int r) {
  if (i < r) return r;
  if (i >= n - r) return n - r - 1;
  return std::nullopt;
}

}  // namespace

void fill_round_rect(Frame frame, int x, int y, int w, int h, int r, Colour colour) {
  if (!frame.pixels) return;
  if (w < 2 * r) r = w / 2;
  if (h < 2 * r) r = h / 2;
  if (h < 1 || w < 1) return;
  const std::uint32_t alpha = colour >> 24;
  if (alpha == 0) return;
  // Only the rows and columns inside the frame are visited, so a huge rectangle costs no more than the frame.
  const int first_row = std::max(0, -y);
  const int last_row = std::min(h, frame.height - y);
  const int first_column = std::max(0, -x);
  const int last_column = std::min(w, frame.width - x);
  // Over a cleared pixel, which most are, full coverage gives the same value every time.
  std::uint32_t solid = 0;
  blend(solid, colour, alpha);
  for (int i = first_row; i < last_row; ++i) {
    const auto gi = corner_centre(i, h, r);
    std::uint32_t* row = frame.pixels + static_cast<std::ptrdiff_t>(y + i) * frame.width + x;
    for (int j = first_column; j < last_column; ++j) {
      std::uint32_t coverage = 255;
      if (gi) {
        if (const auto lj = corner_centre(j, w, r)) {
          const double d = std::hypot(j - *lj, i - *gi) - r + 0.5;
          if (d >= 1) continue;
          if (d > 0) coverage = static_cast<std::uint32_t>((1 - d) * 255);
        }
      }
      if (coverage == 255 && row[j] == 0) {
        row[j] = solid;
      } else if (coverage * alpha >= 255) {
        blend(row[j], colour, coverage * alpha / 255);
      }
    }
  }
}

void blend_pixel(Frame frame, int x, int y, Colour colour) {
  if (!frame.pixels || !inside(frame, x, y)) return;
  const std::uint32_t alpha = colour >> 24;
  if (alpha * 255 < 255) return;
  blend(frame.pixels[static_cast<std::ptrdiff_t>(y) * frame.width + x], colour, alpha);
}

void blend_mask(Frame frame, const platform::TextMask& mask, int x, int y, Colour colour) {
  if (!frame.pixels) return;
  for (int i = 0; i < mask.height; ++i) {
    if (y + i < 0 || y + i >= frame.height) continue;
    for (int j = 0; j < mask.width; ++j) {
      const std::uint32_t g = mask.coverage[static_cast<std::size_t>(i) * mask.width + j];
      if (g == 0 || x + j < 0 || x + j >= frame.width) continue;
      blend(frame.pixels[static_cast<std::ptrdiff_t>(y + i) * frame.width + x + j], colour, g);
    }
  }
}

Colour parse_overlay_colour(std::string_view text, std::uint8_t alpha) {
  while (text.starts_with('#')) text.remove_prefix(1);
  if (text.starts_with('+')) text.remove_prefix(1);
  std::uint32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) return rgba(0, 0, 0, alpha);
  return rgba((value >> 16) & 0xff, (value >> 8) & 0xff, value & 0xff, alpha);
}

}  // namespace mirn
