/*
 * Checks that widget positions, kept as fractions of the area, are read from JSON with care and
 * written back without loss.
 */
#include "overlay/layout.h"

#include "support/support.h"

namespace mirn {
namespace {

TEST(OverlayLayout, TakesKnownWidgetsInRangeAndRefusesOtherShapes) {
  const auto defaults = default_overlay_layout();
  const auto mixed = parse_overlay_layout(R"({"keys":[1.5,0.2],"info":[0.5,0.5],"done":[0.1,0.1]})");
  // A position outside the range falls back to that widget's default, while its neighbours are
  // still taken.
  EXPECT_EQ(mixed.at("keys"), defaults.at("keys"));
  EXPECT_EQ(mixed.at("info"), (std::array{0.5, 0.5}));
  EXPECT_FALSE(mixed.contains("done"));

  // A wrong shape anywhere refuses the whole text, even where "info" alone would be valid.
  for (const auto* damaged : {R"({"info":[0.5,0.5],"keys":["0.1",0.2]})", R"({"info":[0.5,0.5,0.5]})",
                              R"({"info":[0.5,0.5]} x)", R"([[0.5,0.5]])", "{", ""}) {
    EXPECT_EQ(parse_overlay_layout(damaged), defaults) << damaged;
  }
}

TEST(OverlayLayout, WritesCompactSortedShortestNumbers) {
  EXPECT_EQ(overlay_layout_text(default_overlay_layout()),
            R"({"info":[0.012,0.015],"keys":[0.015,0.6],"notes":[0.7,0.015]})");
  auto layout = default_overlay_layout();
  // A third has no finite decimal form, so it shows whether enough digits are written.
  layout["keys"] = {1.0 / 3, 0.98};
  EXPECT_EQ(parse_overlay_layout(overlay_layout_text(layout)), layout) << "reads back to the same values";
}

}  // namespace
}  // namespace mirn
