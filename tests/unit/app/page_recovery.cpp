#include "app/page_recovery.h"

#include "support/support.h"

namespace mirn {
namespace {

using platform::PageFailure;

struct Step {
  PageFailure failure;
  Milliseconds after_start;
  PageRecovery expected;
};

TEST(PageRecovery, ReloadsUnlessThePageFailedWithinAMinuteAndOnlyLogsOnceTheWindowHasItsFrame) {
  const struct {
    const char* name;
    std::vector<Step> steps;
  } runs[] = {
      {"a minute after the last failure counts as the first again",
       {{PageFailure::kEnded, 0ms, PageRecovery::kReload},
        {PageFailure::kUnresponsive, 60'000ms, PageRecovery::kReload},
        {PageFailure::kEnded, 130'000ms, PageRecovery::kReload},
        {PageFailure::kUnresponsive, 150'000ms, PageRecovery::kNativeFrame}}},
      {"the frame is for good: whatever fails after it, however late, is only logged",
       {{PageFailure::kEnded, 0ms, PageRecovery::kReload},
        {PageFailure::kEnded, 59'999ms, PageRecovery::kNativeFrame},
        {PageFailure::kUnresponsive, 62'000ms, PageRecovery::kLogOnly},
        {PageFailure::kEnded, 900'000ms, PageRecovery::kLogOnly},
        {PageFailure::kHostEnded, 901'000ms, PageRecovery::kLogOnly}}},
      // Without its browser no page can come back.
      {"the browser's end frames at once",
       {{PageFailure::kHostEnded, 0ms, PageRecovery::kNativeFrame},
        {PageFailure::kEnded, 120'000ms, PageRecovery::kLogOnly}}},
  };
  const Instant start{};
  for (const auto& run : runs) {
    PageFailures failures;
    for (const auto& step : run.steps) {
      EXPECT_EQ(failures.next(step.failure, start + step.after_start), step.expected)
          << run.name << " at " << step.after_start.count() << " ms";
    }
  }
}

}  // namespace
}  // namespace mirn
