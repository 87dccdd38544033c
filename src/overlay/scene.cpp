/*
 * Lays out and paints the overlay's widgets for one set of inputs. `draw_scene` runs a `Painter`
 * over the frame; each widget measures itself, gets its position from `place`, which records its
 * box, and then paints panel before text. Edit decorations come last because they outline the
 * recorded boxes. Text comes from `TextMasks`, which keeps rendered masks between frames, and
 * `frame_key` sums up the inputs for comparison.
 */
#include "overlay/scene.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include <fmt/format.h>

#include "base/json.h"
#include "base/record.h"
#include "base/text.h"

namespace mirn {
namespace {

constexpr Colour kPanel = rgba(10, 10, 14, 150);
constexpr Colour kWhite = rgba(255, 255, 255, 255);
constexpr Colour kSecondLine = rgba(205, 205, 215, 255);
constexpr Colour kBannerPanel = rgba(20, 12, 32, 220);
constexpr std::size_t kMostMasks = 400;

// Lives for one `draw_scene` call: it only refers to the inputs and the mask cache, and gathers
// the resulting boxes in `scene`.
struct Painter {
  Frame frame;
  const SceneInputs& in;
  double s;
  TextMasks& masks;
  Scene scene;

  int px(double n) const { return scaled(n, s); }
  Colour accent(std::uint8_t alpha) const { return parse_overlay_colour(in.settings.accent, alpha); }

  // The returned reference points into a growing vector and may dangle after the next call, so
  // callers copy the box.
  WidgetBox& place(std::string_view name, int w, int h) {
    const auto found = in.layout.find(name);
    const auto [fx, fy] = found == in.layout.end() ? std::array<double, 2>{0, 0} : found->second;
    // Truncation toward zero, then flush with the far edge, and at 0 when the widget is larger than the area.
    int x = static_cast<int>(fx * in.width);
    int y = static_cast<int>(fy * in.height);
    // In an area 1920 wide, a 320 wide widget at fraction 0.9 would start at 1728 and is moved
    // back to 1600.
    x = std::max(0, std::min(in.width - w, x));
    y = std::max(0, std::min(in.height - h, y));
    return scene.boxes.emplace_back(WidgetBox{std::string(name), x, y, w, h});
  }

  int text(std::string_view text, int x, int y, int size, Colour colour) {
    const auto mask = masks.get(text, size);
    blend_mask(frame, *mask, x, y, colour);
    return mask->height;
  }

  void keys() {
    const int b = px(44);
    const int g = px(4);
    const int width = 3 * b + 2 * g;
    const int height = px(36);
    const auto box = place("keys", width, height);
    // At scale 1 the widget is 140 wide, so each button gets 68 and the second starts at 72,
    // ending flush with the box.
    const int bw = (width - g) / 2;
    const auto button = [&](int x, bool pressed, std::size_t clicks) {
      fill_round_rect(frame, x, box.y, bw, height, px(7), pressed ? accent(225) : kPanel);
      const auto label = masks.get(fmt::format("{} CPS", clicks), px(15));
      blend_mask(frame, *label, x + (bw - label->width) / 2, box.y + (height - label->height) / 2, kWhite);
    };
    button(box.x, in.left_pressed, in.left_clicks);
    button(box.x + bw + g, in.right_pressed, in.right_clicks);
  }

  void info() {
    std::vector<std::string> lines;
    if (in.settings.clock) lines.push_back(in.clock);
    if (in.settings.session) {
      const auto seconds = std::max<std::int64_t>(0, in.session_seconds);
      // Hours and minutes only: 3725 seconds read "Session 1:02".
      lines.push_back(fmt::format("Session {}:{:02}", seconds / 3600, seconds / 60 % 60));
    }
    if (in.settings.server_status && !in.status.empty()) lines.push_back(in.status);
    // With no lines there is no box either, so edit mode has nothing to outline here.
    if (lines.empty()) return;
    const int size = px(15);
    const int margin_x = px(12);
    const int margin_y = px(8);
    const int gap = px(2);
    // The masks are collected first because the panel needs their sizes and must be painted
    // beneath them. Holding them here also keeps them alive if the cache drops one meanwhile.
    std::vector<std::shared_ptr<const platform::TextMask>> line_masks;
    int widest = 0;
    int height = 2 * margin_y + (static_cast<int>(lines.size()) - 1) * gap;
    for (const auto& line : lines) {
      line_masks.push_back(masks.get(line, size));
      widest = std::max(widest, line_masks.back()->width);
      height += line_masks.back()->height;
    }
    const auto box = place("info", widest + 2 * margin_x, height);
    fill_round_rect(frame, box.x, box.y, box.w, box.h, px(8), kPanel);
    fill_round_rect(frame, box.x, box.y + px(6), px(3), box.h - px(12), 1, accent(255));
    int y = box.y + margin_y;
    for (std::size_t i = 0; i < line_masks.size(); ++i) {
      // White goes to whichever line comes first, so the session line takes it when the clock is
      // off.
      blend_mask(frame, *line_masks[i], box.x + margin_x, y, i == 0 ? kWhite : kSecondLine);
      y += line_masks[i]->height + gap;
    }
  }

  void notes() {
    auto rows = in.notes;
    if (rows.empty()) {
      // Edit mode shows a sample row so that the widget has a box while there are no notes.
      if (!in.edit) return;
      rows.emplace_back("Quarlix messages show up here");
    }
    const int width = px(320);
    const int rh = px(34);
    const int gap = px(6);
    // The last row has no gap after it: three rows at scale 1 take 3 * 40 - 6 = 114.
    const auto box = place("notes", width, static_cast<int>(rows.size()) * (rh + gap) - gap);
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const int row_y = box.y + static_cast<int>(i) * (rh + gap);
      fill_round_rect(frame, box.x, row_y, width, rh, px(8), kPanel);
      fill_round_rect(frame, box.x, row_y + px(6), px(3), rh - px(12), 1, accent(255));
      const auto mask = masks.fitted(rows[i], px(14), width - px(26));
      blend_mask(frame, *mask, box.x + px(14), row_y + (rh - mask->height) / 2, kWhite);
    }
  }

  void crosshair() {
    const Colour cross = parse_overlay_colour(in.settings.cross_color, 235);
    const int cx = in.width / 2;
    const int cy = in.height / 2;
    // At least 1, since the circle below divides by it.
    const int size = std::max(1, scaled(static_cast<double>(in.settings.cross_size), s));
    const int t = std::max(1, px(2));
    const int g = px(3);
    const auto dot = [&] { fill_round_rect(frame, cx - t, cy - t, 2 * t, 2 * t, t, cross); };
    const auto arms = [&] {
      const int half = t / 2;
      const int arm = size - g;
      // A size within the central gap leaves no room for arms. At scale 1, size 10 gives arms of
      // 7, the left one from cx - 10 up to cx - 3.
      if (arm <= 0) return;
      fill_round_rect(frame, cx - size, cy - half, arm, t, 0, cross);
      fill_round_rect(frame, cx + g, cy - half, arm, t, 0, cross);
      fill_round_rect(frame, cx - half, cy - size, t, arm, 0, cross);
      fill_round_rect(frame, cx - half, cy + g, t, arm, 0, cross);
    };
    const auto& style = in.settings.cross_style;
    if (style == "dot") {
      fill_round_rect(frame, cx - 2 * t, cy - 2 * t, 4 * t, 4 * t, 2 * t, cross);
    } else if (style == "circle") {
      // Half a pixel of arc per step leaves no holes in the ring. Neighbouring steps can round to
      // the same pixel, which is then blended more than once.
      const double step = 0.5 / size;
      for (int k = 0; k * step < 2 * std::numbers::pi; ++k) {
        const double theta = k * step;
        // Two radii make the ring about two pixels thick.
        for (const int radius : {size, size - 1}) {
          blend_pixel(frame, cx + static_cast<int>(std::lround(radius * std::cos(theta))),
                      cy + static_cast<int>(std::lround(radius * std::sin(theta))), cross);
        }
      }
      dot();
    } else {
      // A style that is not recognised also ends up here and draws the plain arms.
      arms();
      if (style == "plusdot") dot();
    }
  }

  void dashed_line(int x, int y, int dx, int dy, int length, Colour colour) {
    for (int k = 0; k < length; ++k) {
      // Four pixels on, four off: a length of 20 draws 0 to 3, 8 to 11 and 16 to 19.
      if (k % 8 < 4) blend_pixel(frame, x + k * dx, y + k * dy, colour);
    }
  }

  // Has to run after the widgets, whose boxes it reads.
  void edit_decorations() {
    const Colour outline = accent(255);
    const int o = px(3);
    const int e = px(6);
    for (const auto& box : scene.boxes) {
      const int x = box.x - o;
      const int y = box.y - o;
      const int w = box.w + e;
      const int h = box.h + e;
      dashed_line(x, y, 1, 0, w, outline);
      dashed_line(x, y + h - 1, 1, 0, w, outline);
      dashed_line(x, y, 0, 1, h, outline);
      dashed_line(x + w - 1, y, 0, 1, h, outline);
    }
    const int size = px(15);
    const auto label = masks.get("Edit mode - drag the elements", size);
    const auto done = masks.get("Done", size);
    const int pw = label->width + px(28);
    const int bw = done->width + px(28);
    const int hh = label->height + px(14);
    // Centres banner, gap and button as one group: widths 200, 8 and 80 in an area of 1000 start
    // at 356 and end at 644.
    const int x0 = (in.width - bw - (pw + px(8))) / 2;
    const int y0 = in.height - (px(40) + label->height);
    fill_round_rect(frame, x0, y0, pw, hh, px(9), kBannerPanel);
    blend_mask(frame, *label, x0 + px(14), y0 + px(7), kWhite);
    const int bx = x0 + pw + px(8);
    fill_round_rect(frame, bx, y0, bw, hh, px(9), accent(225));
    blend_mask(frame, *done, bx + px(14), y0 + px(7), kWhite);
    // The same rectangle as the painted button, so a hit test on it agrees with what is seen.
    scene.done = {"done", bx, y0, bw, hh};
  }
};

const char* flag(bool value) { return value ? "true" : "false"; }

}  // namespace

std::shared_ptr<const platform::TextMask> TextMasks::find(const Key& key) {
  const auto found = masks_.find(key);
  if (found == masks_.end()) return nullptr;
  // A growing counter serves as the time of last use; the smallest value marks the mask to drop.
  found->second.used = ++uses_;
  return found->second.mask;
}

void TextMasks::keep(Key key, std::shared_ptr<const platform::TextMask> mask) {
  // Only on a miss, which costs a rendering anyway: a scan of the kept masks is nothing beside it.
  if (masks_.size() >= kMostMasks) {
    // Dropping before inserting means that the new mask cannot be the one removed.
    masks_.erase(std::ranges::min_element(masks_, {}, [](const auto& kept) { return kept.second.used; }));
  }
  masks_.insert_or_assign(std::move(key), Entry{std::move(mask), ++uses_});
}

std::shared_ptr<const platform::TextMask> TextMasks::get(std::string_view text, int size) {
  Key key(size, -1, text);
  if (auto mask = find(key)) return mask;
  auto mask = std::make_shared<const platform::TextMask>(surface_.render_text(text, size));
  keep(std::move(key), mask);
  return mask;
}

std::shared_ptr<const platform::TextMask> TextMasks::fitted(std::string_view text, int size, int room) {
  // Text that fits needs no entry of its own per room; the mask from `get` serves them all.
  auto whole = get(text, size);
  if (whole->width <= room) return whole;
  Key key(size, room, text);
  if (auto mask = find(key)) return mask;
  // Where each character starts, found in one pass: `first_chars` for each length would walk the text each time.
  std::vector<std::size_t> starts;
  // Byte offsets of whole characters, so that a cut never splits a multi-byte one: "aéb" in UTF-8
  // gives 0, 1 and 3.
  for (std::string_view rest = text; !rest.empty(); rest.remove_prefix(first_chars(rest, 1).size())) {
    starts.push_back(text.size() - rest.size());
  }
  auto mask = whole;
  // Tries the longest cut first and stops at one character: a text of five characters is tried
  // with 4, 3, 2 and 1.
  for (auto k = starts.size(); k-- > 1;) {
    auto shorter = surface_.render_text(fmt::format("{}\u2026", text.substr(0, starts[k])), size);
    if (shorter.width <= room) {
      mask = std::make_shared<const platform::TextMask>(std::move(shorter));
      break;
    }
  }
  // Kept even when no cut fitted and `mask` is still the whole text, so the search is not repeated
  // while the entry lasts.
  keep(std::move(key), mask);
  return mask;
}

int scaled(double n, double scale) {
  const double value = std::round(n * scale);
  // Tested first because a NaN fails both comparisons below, and converting it or an out-of-range
  // value to int is undefined.
  if (std::isnan(value)) return 0;
  if (value >= std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (value <= std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return static_cast<int>(value);
}

// Takes the session in seconds, so the key changes with each new second although the panel shows
// minutes.
std::string frame_key(const SceneInputs& in) {
  return fmt::format("{}|{}|{}|{}|{}|{}|{}|{}|{}|{}|{}|{}|{}", flag(in.left_pressed), flag(in.right_pressed),
                     in.left_clicks, in.right_clicks, in.width, in.height, flag(in.edit), in.clock, in.session_seconds,
                     in.status, to_json_text(to_value(in.settings)), join(in.notes, "|"),
                     overlay_layout_text(in.layout));
}

Scene draw_scene(Frame frame, const SceneInputs& inputs, double scale, TextMasks& masks) {
  Painter painter{frame, inputs, scale, masks, {}};
  if (inputs.settings.cps) painter.keys();
  // Called without a condition, since each of its lines has its own setting.
  painter.info();
  if (inputs.settings.notifications) painter.notes();
  if (inputs.settings.crosshair) painter.crosshair();
  if (inputs.edit) painter.edit_decorations();
  // A member is not moved implicitly on return, so this spares a copy of the boxes.
  return std::move(painter.scene);
}

}  // namespace mirn
