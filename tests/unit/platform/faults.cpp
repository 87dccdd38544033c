#include "platform/faults.h"

#include "platform/child.h"
#include "platform/machine.h"

namespace mirn {
namespace {

TEST(FatalFaults, AreReportedBeforeTheProcessEnds) {
  for (const auto* kind : {"abort", "null", "overflow"}) {
    // Wine runs no handler at all after a stack overflow; Windows does, in the room the handler reserves.
    if (std::string_view(kind) == "overflow" && platform::game_target().os_name == "windows") continue;
    auto command = child_command({"fault", kind});
    command.output = platform::Stream::kPipe;
    auto child = must(platform::spawn(command));
    EXPECT_THAT(read_all(child.output), FullyMatches("fault: .+\n")) << kind;
    EXPECT_NE(child.process->wait(), 0U) << kind;
  }
}

}  // namespace
}  // namespace mirn
