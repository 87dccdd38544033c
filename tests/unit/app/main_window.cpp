#include "app/main_window.h"

#include "support/support.h"

namespace mirn {
namespace {

TEST(MainWindowLook, ZoomOnlyFromANumberInRange) {
  const struct {
    std::string_view stored;
    std::optional<double> zoom;
  } cases[] = {
      {"1.5", 1.5},
      {"0.8", 0.8},
      {"1.2", 1.2},
      {"1.02", 1.02},
      {"1", std::nullopt},
      {"1.005", std::nullopt},
      {"0.995", std::nullopt},
      {"0.79", std::nullopt},
      {"1.51", std::nullopt},
      {"2", std::nullopt},
      {R"("1.2")", std::nullopt},
      {"null", std::nullopt},
      {"true", std::nullopt},
      {"[1.2]", std::nullopt},
  };
  for (const auto& [stored, zoom] : cases) EXPECT_EQ(zoom_to_apply(json(stored)), zoom) << stored;
}

TEST(MainWindowLook, OnlyTheExactWordKeepsTheNativeFrame) {
  EXPECT_TRUE(wants_native_frame("system"));
  for (const auto frame : {"System", "custom", "", "system "}) EXPECT_FALSE(wants_native_frame(frame)) << frame;
}

}  // namespace
}  // namespace mirn
