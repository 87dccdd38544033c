#include "platform/faults.h"

#include "platform/child.h"

namespace mirn {
namespace {

TEST(FatalFaults, AreReportedBeforeTheProcessEnds) {
  for (const auto* kind : {"abort", "null", "overflow"}) {
    auto command = child_command({"fault", kind});
    command.output = platform::Stream::kPipe;
    auto child = must(platform::spawn(command));
    EXPECT_THAT(read_all(child.output), testing::MatchesRegex("fault: .+\n")) << kind;
    EXPECT_NE(child.process->wait(), 0U) << kind;
  }
}

}  // namespace
}  // namespace mirn
