#include "core/system_info.h"

#include "platform/machine.h"
#include "support/support.h"

namespace mirn {
namespace {

TEST(SystemInfo, RecommendsMemoryByTheTotal) {
  constexpr std::uint64_t kMib = 1'048'576;
  const std::pair<std::uint64_t, std::uint64_t> cases[] = {
      {0, 4096},
      {kMib - 1, 4096},
      {kMib, 2560},
      {6999 * kMib, 2560},
      {7000 * kMib - 1, 2560},
      {7000 * kMib, 3584},
      {11'999 * kMib, 3584},
      {12'000 * kMib, 4096},
      {16'311 * kMib, 4096},
      {23'999 * kMib, 4096},
      {24'000 * kMib, 6144},
      {47'999 * kMib, 6144},
      {48'000 * kMib, 8192},
      {65'536 * kMib, 8192},
  };
  for (const auto& [total, recommended] : cases) EXPECT_EQ(recommended_memory_mb(total), recommended) << total;
}

TEST(SystemInfo, DescribesThisComputerInTheOrderOfThePage) {
  const auto info = to_value(collect_system_info());
  std::vector<std::string> keys;
  for (const auto& [key, value] : info.items()) keys.push_back(key);
  EXPECT_THAT(keys, testing::ElementsAre("ramMb", "autoMb", "threads", "autostart"));
  EXPECT_EQ(info["ramMb"], platform::memory_status().total_bytes / 1'048'576);
  EXPECT_EQ(info["autoMb"], recommended_memory_mb(platform::memory_status().total_bytes));
  EXPECT_GE(info["threads"].get<std::uint64_t>(), 1);
}

}  // namespace
}  // namespace mirn
