#include "app/window_placement.h"

#include "support/support.h"

namespace mirn {
namespace {

using platform::Monitor;

const Monitor kFullHd{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}, 1};

TEST(WindowPlacement, BoundsOnlyWithAPlausibleSizeOnSomeMonitor) {
  const Monitor left_of_it{{-1920, 0, 1920, 1080}, {}, 1};
  const Monitor scaled{{0, 0, 2880, 1620}, {}, 1.5};
  const struct {
    std::string_view saved;
    std::vector<Monitor> monitors;
    bool restored;
  } cases[] = {
      {R"({"max":false,"x":100,"y":100,"w":1100,"h":680})", {kFullHd}, true},
      {R"({"x":100,"y":100,"w":1099.5,"h":680})", {kFullHd}, false},
      {R"({"x":100,"y":100,"w":1100,"h":679})", {kFullHd}, false},
      {R"({"x":-3000,"y":0,"w":8000,"h":5000})", {kFullHd}, true},
      {R"({"x":-3000,"y":0,"w":8000.5,"h":680})", {kFullHd}, false},
      {R"({"x":0,"y":0,"w":1100,"h":5000.5})", {kFullHd}, false},
      {R"({"x":100,"y":100,"w":"1100","h":680})", {kFullHd}, false},
      {R"({"x":100,"w":1100,"h":680})", {kFullHd}, false},
      {R"({"x":100,"y":null,"w":1100,"h":680})", {kFullHd}, false},
      // The middle must lie on a monitor: x + w/2 from L up to, not including, L + W.
      {R"({"x":-551,"y":100,"w":1100,"h":680})", {kFullHd}, false},
      {R"({"x":-550,"y":100,"w":1100,"h":680})", {kFullHd}, true},
      {R"({"x":1370,"y":100,"w":1100,"h":680})", {kFullHd}, false},
      {R"({"x":-551,"y":100,"w":1100,"h":680})", {kFullHd, left_of_it}, true},
      // 16 px below the top edge must lie more than 40 px above the bottom.
      {R"({"x":100,"y":1023,"w":1100,"h":680})", {kFullHd}, true},
      {R"({"x":100,"y":1024,"w":1100,"h":680})", {kFullHd}, false},
      {R"({"x":100,"y":-16,"w":1100,"h":680})", {kFullHd}, true},
      {R"({"x":100,"y":-17,"w":1100,"h":680})", {kFullHd}, false},
      // 2880 x 1620 at 150 % is 1920 x 1080 logical.
      {R"({"x":1900,"y":100,"w":1100,"h":680})", {scaled}, false},
      {R"({"x":1300,"y":100,"w":1100,"h":680})", {scaled}, true},
      {R"({"x":100,"y":100,"w":1100,"h":680})", {}, false},
      {R"([1,2])", {kFullHd}, false},
      {R"("abc")", {kFullHd}, false},
      {R"(null)", {kFullHd}, false},
  };
  for (const auto& [saved, monitors, restored] : cases) {
    EXPECT_EQ(restored_placement(json(saved), monitors).bounds.has_value(), restored) << saved;
  }
}

TEST(WindowPlacement, RestoresTheSavedValuesAndTheMonitorScale) {
  const Monitor second{{1920, 0, 3840, 2160}, {}, 2};
  const auto placement =
      restored_placement(json(R"({"max":true,"x":2000,"y":50.5,"w":1280,"h":800})"), {kFullHd, second});
  ASSERT_TRUE(placement.bounds);
  EXPECT_EQ(placement.bounds->x, 2000);
  EXPECT_EQ(placement.bounds->y, 50.5);
  EXPECT_EQ(placement.bounds->width, 1280);
  EXPECT_EQ(placement.bounds->height, 800);
  EXPECT_EQ(placement.scale, 2);
  EXPECT_TRUE(placement.maximized);
}

TEST(WindowPlacement, MaximisedWithoutBoundsStillMaximises) {
  EXPECT_TRUE(restored_placement(json(R"({"max":true})"), {kFullHd}).maximized);
  EXPECT_TRUE(restored_placement(json(R"({"max":true,"x":1,"y":1,"w":1,"h":1})"), {kFullHd}).maximized);
  EXPECT_FALSE(restored_placement(json(R"({"max":1,"x":100,"y":100,"w":1100,"h":680})"), {kFullHd}).maximized);
  EXPECT_FALSE(restored_placement(json(R"({"max":"true"})"), {kFullHd}).maximized);
}

TEST(WindowPlacement, SavingKeepsOtherKeysAndTheBoundsOfAMaximisedWindow) {
  const Bounds now{320, 140, 1280, 800};
  EXPECT_EQ(to_json_text(updated_placement(Json(), false, now)),
            R"({"max":false,"x":320.0,"y":140.0,"w":1280.0,"h":800.0})");
  EXPECT_EQ(to_json_text(updated_placement(json("[1,2]"), false, {412.5, 0, 1100, 680})),
            R"({"max":false,"x":412.5,"y":0.0,"w":1100.0,"h":680.0})");
  EXPECT_EQ(to_json_text(updated_placement(json(R"({"w":1,"theme":"x","max":false,"x":5,"y":6,"h":2})"), true, now)),
            R"({"w":1,"theme":"x","max":true,"x":5,"y":6,"h":2})");
  EXPECT_EQ(to_json_text(updated_placement(Json(), true, now)), R"({"max":true})");
}

}  // namespace
}  // namespace mirn
