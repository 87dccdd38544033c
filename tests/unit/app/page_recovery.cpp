#include "app/page_recovery.h"

#include "support/support.h"

namespace mirn {
namespace {

using platform::PageFailure;

TEST(PageRecovery, ReloadsUnlessThePageFailedWithinAMinute) {
  const Instant start{};
  const struct {
    PageFailure failure;
    Milliseconds after_start;
    PageRecovery expected;
  } steps[] = {
      {PageFailure::kEnded, 0ms, PageRecovery::kReload},
      {PageFailure::kEnded, 59'999ms, PageRecovery::kNativeFrame},
      // A minute after the last failure counts as the first again, whatever came before.
      {PageFailure::kUnresponsive, 119'999ms, PageRecovery::kReload},
      {PageFailure::kUnresponsive, 150'000ms, PageRecovery::kNativeFrame},
      {PageFailure::kEnded, 300'000ms, PageRecovery::kReload},
      // Without its browser no page can come back.
      {PageFailure::kHostEnded, 900'000ms, PageRecovery::kNativeFrame},
  };
  PageFailures failures;
  for (const auto& step : steps) {
    EXPECT_EQ(failures.next(step.failure, start + step.after_start), step.expected) << step.after_start.count();
  }
}

}  // namespace
}  // namespace mirn
