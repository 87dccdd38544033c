/*
 * Checks the drawing routines of the overlay on small pixel buffers held in memory: filled rounded
 * rectangles, text masks, clearing and the parsing of colours. Pixels are 32-bit values with alpha
 * in the top byte and the colours premultiplied by it. Drawing through a frame with a DrawnTiles
 * notes what was touched, and clear_frame later relies on those notes, so both must be given the
 * same frame.
 */
#include "overlay/canvas.h"

#include <algorithm>
#include <functional>
#include <vector>

#include "support/support.h"

namespace mirn {
namespace {

struct Pixels {
  int width;
  int height;
  // Sized from width and height, which must stay declared above it because members are initialised
  // in order.
  std::vector<std::uint32_t> data = std::vector<std::uint32_t>(static_cast<std::size_t>(width) * height, 0);

  // The frame only points into data, so it must not outlive this object.
  Frame frame() { return {data.data(), width, height}; }
  std::uint32_t at(int x, int y) const { return data[static_cast<std::size_t>(y) * width + x]; }
  int alpha(int x, int y) const { return static_cast<int>(at(x, y) >> 24); }
};

TEST(OverlayCanvas, RoundRectShrinksItsRadiusAndAntiAliasesTheCorners) {
  Pixels square{10, 10};
  fill_round_rect(square.frame(), 0, 0, 10, 10, 50, rgba(255, 255, 255, 255));
  // A disc of radius 5: the middle full, the corners untouched, the rim partly covered.
  EXPECT_EQ(square.alpha(5, 5), 255);
  EXPECT_EQ(square.alpha(0, 0), 0);
  EXPECT_EQ(square.alpha(9, 9), 0);
  // Pixel (1, 1) is 4 and 4 away from (5, 5), about 5.66, which is too far beyond the radius of 5
  // for any coverage.
  EXPECT_EQ(square.alpha(1, 1), 0);
  // Here the distances are 3 and 4, so exactly 5: half coverage, and 127.5 truncates to 127.
  EXPECT_EQ(square.alpha(2, 1), 127) << "half a pixel from the rim";
  EXPECT_EQ(square.alpha(2, 2), 255);

  Pixels plain{4, 3};
  fill_round_rect(plain.frame(), 0, 0, 4, 3, 0, rgba(10, 20, 30, 255));
  for (const auto pixel : plain.data) EXPECT_EQ(pixel, 0xff0a141eu) << "full coverage, premultiplied BGRA";
}

TEST(OverlayCanvas, BlendsOverWhatIsThereAndSkipsWhatIsOutside) {
  Pixels pixels{4, 4};
  fill_round_rect(pixels.frame(), 0, 0, 4, 4, 0, rgba(255, 0, 0, 0));
  EXPECT_EQ(pixels.at(0, 0), 0u) << "alpha 0 changes nothing";

  // Only the part from (0, 0) to (1, 1) lies inside the frame.
  fill_round_rect(pixels.frame(), -2, -2, 4, 4, 0, rgba(0, 0, 255, 255));
  EXPECT_EQ(pixels.at(1, 1), 0xff0000ffu);
  EXPECT_EQ(pixels.at(2, 2), 0u);
  // Half a blue over opaque blue: red 255 × 128 / 255 on top of blue's remaining half.
  fill_round_rect(pixels.frame(), 0, 0, 1, 1, 0, rgba(255, 0, 0, 128));
  // Red gives 128 (0x80), blue keeps 127 (0x7f), and the alpha adds up to 255 again.
  EXPECT_EQ(pixels.at(0, 0), 0xff80007fu);

  fill_round_rect({}, 0, 0, 4, 4, 0, rgba(0, 0, 255, 255));  // no frame: nothing to do
  fill_round_rect(pixels.frame(), 0, 0, 0, 4, 0, rgba(0, 0, 255, 255));
  EXPECT_EQ(pixels.at(3, 3), 0u);
}

TEST(OverlayCanvas, RoundRectWhollyBesideTheFrameDrawsNothing) {
  // Each lies beyond one edge while some of its rows or columns are level with the frame.
  const struct {
    const char* where;
    int x, y;
  } cases[] = {
      {"left", -30, 2}, {"left, touching", -12, 2},  {"right", 25, 2}, {"right, touching", 20, 2}, {"above", 3, -30},
      {"below", 3, 25}, {"left and below", -30, 25},
  };
  for (const auto& [where, x, y] : cases) {
    Pixels pixels{20, 20};
    // The shape is 12 wide, so at x = -12 it ends just before column 0, and at x = 20 it starts
    // just after column 19.
    fill_round_rect(pixels.frame(), x, y, 12, 12, 4, rgba(255, 255, 255, 255));
    EXPECT_EQ(std::ranges::count(pixels.data, 0u), 20 * 20) << where;
  }
}

TEST(OverlayCanvas, MaskUsesItsCoverageAsAlpha) {
  Pixels pixels{3, 1};
  // The second pixel has coverage 0 and must leave (2, 0) as it was.
  const platform::TextMask mask{2, 1, {255, 0}};
  blend_mask(pixels.frame(), mask, 1, 0, rgba(0, 255, 0, 7));
  EXPECT_EQ(pixels.at(0, 0), 0u);
  EXPECT_EQ(pixels.at(1, 0), 0xff00ff00u) << "the colour's own alpha is not used";
  EXPECT_EQ(pixels.at(2, 0), 0u);
}

TEST(OverlayCanvas, ClearingLeavesEveryPixelTransparent) {
  constexpr Colour kRed = rgba(255, 0, 0, 255);
  const platform::TextMask mask{3, 2, {255, 0, 9, 9, 9, 255}};
  // Each drawing on its own, near tile edges and the frame's, and partly outside.
  const std::function<void(Frame)> drawings[] = {
      [&](Frame f) { fill_round_rect(f, 31, 31, 2, 2, 0, kRed); },
      [&](Frame f) { fill_round_rect(f, -5, 60, 40, 40, 9, kRed); },
      [&](Frame f) { fill_round_rect(f, 90, 70, 50, 50, 0, kRed); },
      [&](Frame f) { blend_pixel(f, 64, 0, kRed); },
      [&](Frame f) { blend_pixel(f, 99, 79, kRed); },
      [&](Frame f) { blend_mask(f, mask, 30, 63, kRed); },
      [&](Frame f) { blend_mask(f, mask, 98, -1, kRed); },
  };
  Pixels pixels{100, 80};
  DrawnTiles drawn;
  Frame frame = pixels.frame();
  frame.drawn = &drawn;
  // Any pixel the clearing misses keeps this value and fails the count of zeros.
  std::ranges::fill(pixels.data, 0xdeadbeef);
  clear_frame(frame);
  EXPECT_EQ(std::ranges::count(pixels.data, 0u), 100 * 80) << "a frame the tiles do not know is cleared whole";
  for (std::size_t i = 0; i < std::size(drawings); ++i) {
    drawings[i](frame);
    // Makes sure that the drawing left a mark; otherwise the check after clearing would prove
    // nothing.
    ASSERT_NE(std::ranges::count(pixels.data, 0u), 100 * 80) << i;
    clear_frame(frame);
    EXPECT_EQ(std::ranges::count(pixels.data, 0u), 100 * 80) << i;
  }

  // The same pixels at another size, or other pixels at that size, are not what the tiles know either.
  Pixels other{100, 79};
  // The order matters: the first frame changes only the height, and the second then has the size
  // just cleared but another address. Both must be cleared whole.
  for (const Frame next : {Frame{pixels.data.data(), 100, 79}, other.frame()}) {
    std::ranges::fill(pixels.data, 0xdeadbeef);
    std::ranges::fill(other.data, 0xdeadbeef);
    clear_frame({next.pixels, next.width, next.height, &drawn});
    EXPECT_EQ(std::count(next.pixels, next.pixels + next.width * next.height, 0u), next.width * next.height);
  }
}

TEST(OverlayCanvas, ParsesColourSettings) {
  // Every leading # is skipped and the rest read as one hexadecimal number, so "##fff" is
  // 0x000fff, or 0, 15, 255, and not white. Text that doesn't read to its end gives black. The
  // alpha is the one passed in.
  const struct {
    std::string_view text;
    Colour colour;
  } cases[] = {
      {"#a259ff", rgba(162, 89, 255, 225)},   {"##fff", rgba(0, 15, 255, 225)},
      {"#+ffffff", rgba(255, 255, 255, 225)}, {"#", rgba(0, 0, 0, 225)},
      {"#xyz", rgba(0, 0, 0, 225)},           {"#12zz", rgba(0, 0, 0, 225)},
      {"#1ffffffff", rgba(0, 0, 0, 225)},  // beyond 32 bits
  };
  for (const auto& [text, colour] : cases) EXPECT_EQ(parse_overlay_colour(text, 225), colour) << text;
}

}  // namespace
}  // namespace mirn
