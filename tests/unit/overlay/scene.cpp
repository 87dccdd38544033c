/*
 * Draws whole overlay scenes into the fake surface and checks the boxes returned as well as single
 * pixels. SceneInputs says what to show, TextMasks supplies the rendered text, and draw_scene
 * places the widgets and reports where they went. The fake text is a solid block of known width,
 * which makes positions and sizes predictable. Later tests redraw over an earlier frame and count
 * renderings, to check that old pixels disappear and that text is reused.
 */
#include "overlay/scene.h"

#include <algorithm>
#include <functional>
#include <vector>

#include "overlay/fake_surface.h"
#include "support/support.h"

namespace mirn {
namespace {

// Premultiplying truncates: 10 × 150 / 255 is 5.88 and becomes 5.
constexpr std::uint32_t kPanel = 0x96050508;   // 10, 10, 14 at 150, premultiplied
constexpr std::uint32_t kAccent = 0xe18e4ee1;  // #a259ff at 225, premultiplied
constexpr std::uint32_t kWhite = 0xffffffff;
constexpr std::uint32_t kBanner = 0xdc110a1b;  // 20, 12, 32 at 220, premultiplied

class OverlayScene : public testing::Test {
 protected:
  OverlayScene() {
    inputs.width = 800;
    inputs.height = 600;
    inputs.clock = "12:34";
    inputs.layout = default_overlay_layout();
  }

  // A new size fills the surface with a marker value, so the pixels are zeroed before drawing;
  // lit() depends on that. The frame is taken only afterwards because resizing may move the
  // buffer.
  Scene draw(double scale) {
    surface.frame(inputs.width, inputs.height);
    std::ranges::fill(surface.pixels, 0);
    return draw_scene(surface.as_frame(), inputs, scale, masks);
  }

  // Null when the scene has no such widget. The result points into the scene, so with a temporary
  // scene it may be used only within the same expression.
  const WidgetBox* box(const Scene& scene, std::string_view name) {
    const auto found = std::ranges::find(scene.boxes, name, &WidgetBox::name);
    return found == scene.boxes.end() ? nullptr : &*found;
  }

  bool lit(int x, int y) const { return surface.at(x, y) != 0; }

  FakeSurface surface;
  // Declared after the surface, which has to exist before the masks are built on it.
  TextMasks masks{surface};
  SceneInputs inputs;
};

TEST_F(OverlayScene, KeysShowPressedButtonsAndClicksAtEitherScale) {
  inputs.left_pressed = true;
  inputs.left_clicks = 12;
  for (const auto& [scale, width, height] : {std::tuple{1.0, 140, 36}, {3.0, 420, 108}}) {
    const auto scene = draw(scale);
    const auto* keys = box(scene, "keys");
    ASSERT_NE(keys, nullptr);
    EXPECT_EQ(keys->w, width) << scale;
    EXPECT_EQ(keys->h, height);
    // The position is a share of the area and does not grow with the scale, so it is the same in
    // both rounds.
    EXPECT_EQ(keys->x, 12) << "0.015 of 800, truncated";
    EXPECT_EQ(keys->y, 360);
    // Two buttons with a gap between them: (140 - 4) / 2 = 68 at scale 1, so the right one starts
    // 72 pixels in.
    const int button = (width - scaled(4, scale)) / 2;
    const int middle = keys->y + height / 2;
    EXPECT_EQ(surface.at(keys->x + 3 * static_cast<int>(scale), middle), kAccent) << "pressed left";
    EXPECT_EQ(surface.at(keys->x + button + scaled(4, scale) + 3 * static_cast<int>(scale), middle), kPanel);
    EXPECT_EQ(surface.at(keys->x + button / 2, middle), kWhite) << "the label sits in the middle";
  }
}

TEST_F(OverlayScene, WidgetsStayInsideTheArea) {
  inputs.layout["keys"] = {1, 1};
  inputs.layout["info"] = {0.5, 0.5};
  const auto scene = draw(1);
  // A position of 1 would start at the far edge, so the box is pulled back until it just fits.
  EXPECT_EQ(box(scene, "keys")->x, 800 - 140);
  EXPECT_EQ(box(scene, "keys")->y, 600 - 36);
  EXPECT_EQ(box(scene, "info")->x, 400);

  inputs.width = 120;
  // At 120 wide the area cannot hold the 140 of the widget, and the left edge wins.
  EXPECT_EQ(box(draw(1), "keys")->x, 0) << "wider than the area";
}

TEST_F(OverlayScene, InfoHasOnlyTheLinesSwitchedOnAndVanishesWithoutAny) {
  // 3720 seconds are 1 hour and 2 minutes, shown as "1:02" below.
  inputs.session_seconds = 3720;
  inputs.status = "Quarlix · 4 online";
  auto scene = draw(1);
  const auto* info = box(scene, "info");
  ASSERT_NE(info, nullptr);
  // Three lines of 15 with two gaps and the margins; as wide as its widest line.
  EXPECT_EQ(info->h, 3 * 15 + 2 * 2 + 2 * 8);
  // size() counts bytes, and the fake surface does the same, so the dot in the middle counts as
  // two in UTF-8 on both sides.
  EXPECT_EQ(info->w, static_cast<int>(std::string_view("Quarlix · 4 online").size()) * 7 + 2 + 24);
  // A text not yet cached would be added by this call, so the count of four that follows also
  // shows that the scene drew exactly this one.
  EXPECT_NE(masks.get("Session 1:02", 15), nullptr);
  EXPECT_EQ(masks.size(), 4u) << "one label for both keys and the three lines, nothing else";

  inputs.settings.clock = inputs.settings.session = false;
  inputs.settings.server_status = false;
  // The status text is still set, but its switch is off, so no line is left and the box goes too.
  EXPECT_EQ(box(draw(1), "info"), nullptr);
}

TEST_F(OverlayScene, NotesFitTheirRowsAndShowAPlaceholderWhileEditing) {
  EXPECT_EQ(box(draw(1), "notes"), nullptr);
  inputs.edit = true;
  EXPECT_EQ(box(draw(1), "notes")->h, 34);

  inputs.edit = false;
  inputs.notes = {"Alex: hi", std::string(80, 'w')};
  const auto scene = draw(1);
  const auto* notes = box(scene, "notes");
  EXPECT_EQ(notes->h, 2 * 34 + 6);
  // The middle of the second row: one row of 34, the gap of 6, and half a row.
  const int row = notes->y + 34 + 6 + 17;
  int rightmost = 0;
  for (int x = notes->x; x < notes->x + notes->w; ++x) {
    if (surface.at(x, row) == kWhite) rightmost = x;
  }
  // The room is 320 - 26 = 294 pixels. Masks are 7 a character plus 2, so the longest that fits
  // has 41 characters and 289 pixels; one more would need 296.
  EXPECT_LT(rightmost, notes->x + 14 + 320 - 26) << "cut to the room";
  EXPECT_GT(rightmost, notes->x + 14 + 320 - 26 - 8) << "but no shorter than needed";
}

TEST_F(OverlayScene, CrosshairsAtTwoScales) {
  // The other widgets are switched off so that only the crosshair can light a pixel.
  inputs.settings.cps = inputs.settings.clock = inputs.settings.session = false;
  inputs.settings.crosshair = true;
  const int cx = 400;
  const int cy = 300;
  struct Case {
    std::string style;
    double scale;
    // Pixels that must be lit and pixels that must stay empty.
    std::vector<std::pair<int, int>> on, off;
  };
  // The centre runs between pixels, with (cx, cy) just right of and below it. That is why cx - 12
  // mirrors cx + 11, and why cy + 3 is lit while cx - 3 lies in the gap. An unknown style is drawn
  // as the cross.
  const Case cases[] = {
      // Arms of 12 − 3 from the centre, 2 thick, with a gap of 3 around it.
      {"cross",
       1,
       {{cx - 12, cy - 1}, {cx + 11, cy}, {cx, cy - 12}, {cx, cy + 3}},
       {{cx, cy}, {cx - 3, cy}, {cx - 13, cy}}},
      {"cross", 2, {{cx - 24, cy - 2}, {cx + 6, cy}}, {{cx, cy}, {cx - 25, cy}}},
      {"plusdot", 1, {{cx - 12, cy - 1}, {cx, cy}, {cx - 1, cy - 1}}, {{cx - 3, cy}}},
      {"dot", 1, {{cx, cy}, {cx - 3, cy}}, {{cx - 4, cy - 4}, {cx - 5, cy}}},
      {"dot", 2, {{cx - 7, cy}}, {{cx - 9, cy}}},
      {"circle", 1, {{cx + 12, cy}, {cx - 11, cy}, {cx, cy + 12}, {cx, cy}}, {{cx + 6, cy}, {cx + 13, cy}}},
      {"circle", 2, {{cx + 24, cy}, {cx, cy - 23}}, {{cx + 12, cy}}},
      {"anything", 1, {{cx - 12, cy - 1}}, {{cx, cy}}},
  };
  for (const auto& [style, scale, on, off] : cases) {
    inputs.settings.cross_style = style;
    const auto scene = draw(scale);
    EXPECT_TRUE(scene.boxes.empty()) << "the crosshair is no widget";
    for (const auto& [x, y] : on) EXPECT_TRUE(lit(x, y)) << style << " at " << scale << ": " << x - cx << "," << y - cy;
    for (const auto& [x, y] : off)
      EXPECT_FALSE(lit(x, y)) << style << " at " << scale << ": " << x - cx << "," << y - cy;
  }

  inputs.settings.cross_style = "cross";
  // The gap of 3 is taken from the size, which leaves 4 - 3 = 1 pixel per arm.
  inputs.settings.cross_size = 4;
  draw(1);
  EXPECT_TRUE(lit(cx - 4, cy - 1)) << "arms of one pixel";
  EXPECT_FALSE(lit(cx - 3, cy - 1));
}

TEST_F(OverlayScene, EditModeOutlinesTheWidgetsAndOffersDone) {
  // Outside edit mode the button has no width.
  EXPECT_EQ(draw(1).done.w, 0);
  inputs.edit = true;
  const auto scene = draw(1);
  const auto& keys = *box(scene, "keys");
  // The outline runs 3 pixels outside the widget's box.
  const int top = keys.y - 3;
  for (int k = 0; k < 8; ++k) EXPECT_EQ(lit(keys.x - 3 + k, top), k < 4) << "dashes of four: " << k;
  EXPECT_EQ(scene.done.name, "done");
  EXPECT_GT(scene.done.w, 28);
  EXPECT_EQ(scene.done.y + scene.done.h, 600 - 40 + 14) << "40 above the bottom, plus the button's padding";
  EXPECT_EQ(surface.at(scene.done.x + 3, scene.done.y + scene.done.h / 2), kAccent);
}

TEST_F(OverlayScene, OnANarrowFrameTheDoneButtonLiesBeyondTheRightEdgeAndOnlyTheBannerShows) {
  inputs.edit = true;
  inputs.width = 150;
  const auto scene = draw(1);
  // Unlike the widgets, the button is not pulled back into the frame.
  EXPECT_GE(scene.done.x, 150);
  // The banner, wider than the frame, covers it from edge to edge: above its text and after it.
  EXPECT_EQ(surface.at(0, scene.done.y + 2), kBanner);
  EXPECT_EQ(surface.at(149, scene.done.y + scene.done.h / 2), kBanner);
}

TEST_F(OverlayScene, ARedrawShowsWhatAFreshFrameWouldWhereWidgetsMovedOrWent) {
  inputs.edit = true;
  inputs.status = "Quarlix · 4 online";
  inputs.notes = {"Alex: hi", std::string(80, 'w')};
  inputs.settings.crosshair = true;
  inputs.settings.cross_size = 30;
  double scale = 2;
  // The changes add up, each taking something away or moving it, until nothing is shown. Pixels
  // left over from the step before would show as a difference.
  const std::function<void()> changes[] = {
      [&] {
        inputs.layout["keys"] = {0.5, 0.1};
        inputs.layout["info"] = {0.4, 0.8};
        inputs.layout["notes"] = {0.02, 0.3};
      },
      [&] { inputs.notes.pop_back(); },
      [&] { scale = 1; },
      [&] { inputs.settings.cross_style = "dot"; },
      [&] { inputs.settings.clock = inputs.settings.session = inputs.settings.server_status = false; },
      [&] { inputs.edit = false; },
      [&] { inputs.settings.cps = inputs.settings.crosshair = false, inputs.notes.clear(); },
  };
  // The first pixel that differs from the scene drawn on a cleared frame; the frame's size when none does.
  const auto first_difference = [&] {
    // This frame has no tiles and starts out as zeros, so it is independent of the clearing under
    // test.
    std::vector<std::uint32_t> fresh(800 * 600, 0);
    draw_scene({fresh.data(), 800, 600}, inputs, scale, masks);
    // With no difference, mismatch stops at the end, which gives 800 × 600.
    return std::ranges::mismatch(surface.pixels, fresh).in1 - surface.pixels.begin();
  };
  surface.frame(800, 600);
  DrawnTiles drawn;
  // Points into the surface's buffer, which stays in place because frame() is not called again in
  // this test.
  Frame frame = surface.as_frame();
  frame.drawn = &drawn;
  const auto redraw = [&] {
    clear_frame(frame);
    draw_scene(frame, inputs, scale, masks);
  };
  // The surface still holds its marker value here, so the first clearing has to cover the whole
  // frame.
  redraw();
  ASSERT_EQ(first_difference(), 800 * 600);
  for (std::size_t i = 0; i < std::size(changes); ++i) {
    changes[i]();
    redraw();
    EXPECT_EQ(first_difference(), 800 * 600) << "after change " << i;
  }
  EXPECT_EQ(std::ranges::count(surface.pixels, 0u), 800 * 600) << "nothing left to show";
}

TEST_F(OverlayScene, ARedrawOfLongNotesRendersNoTextAgain) {
  inputs.edit = true;
  inputs.status = "Quarlix · 4 online";
  // Each is fitted by trying ever shorter beginnings, hundreds of them together.
  inputs.notes = {std::string(300, 'a'), std::string(300, 'b'), "Alex: hi " + std::string(300, 'c')};
  draw(2);
  const int renders = surface.renders;
  // Equal inputs must find the fitted texts again without rendering the tries anew.
  draw(2);
  EXPECT_EQ(surface.renders, renders);
  EXPECT_LT(masks.size(), 20u) << "the tries are not kept";
}

TEST(OverlayTextMasks, AreCachedAndTheOneUsedLeastRecentlyGoesBeyondFourHundred) {
  FakeSurface surface;
  TextMasks masks(surface);
  const auto first = masks.get("a", 15);
  EXPECT_EQ(masks.get("a", 15), first);
  EXPECT_NE(masks.get("a", 16), first);
  // With "a" at sizes 15 and 16 this makes 400 entries, the most that are kept.
  for (int i = 0; i < 398; ++i) masks.get(std::to_string(i), 15);
  ASSERT_EQ(masks.size(), 400u);
  // Besides comparing, this use makes "a" at 15 recent, which leaves "a" at 16 as the oldest when
  // the next text comes in.
  EXPECT_EQ(masks.get("a", 15), first);
  masks.get("one more", 15);
  EXPECT_EQ(masks.size(), 400u);
  const int renders = surface.renders;
  EXPECT_EQ(masks.get("a", 15), first) << "used again just before";
  masks.get("0", 15);
  EXPECT_EQ(surface.renders, renders) << "newer than the one that went";
  masks.get("a", 16);
  EXPECT_EQ(surface.renders, renders + 1) << "the one used least recently went";
  // An empty text still gives a mask, one without any size, and not null.
  EXPECT_EQ(masks.get("", 15)->height, 0);
}

}  // namespace
}  // namespace mirn
