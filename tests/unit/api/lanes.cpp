#include "api/lanes.h"

#include <future>
#include <stdexcept>

#include "support/support.h"

namespace mirn {
namespace {

TEST(Lanes, AWorkThatThrowsLeavesItsLaneWorking) {
  std::promise<void> done;
  must(run_in_lane("throws", [] { throw std::runtime_error("broken"); }));
  must(run_in_lane("throws", [&] { done.set_value(); }));
  EXPECT_EQ(done.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
}

}  // namespace
}  // namespace mirn
