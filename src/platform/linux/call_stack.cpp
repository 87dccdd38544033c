#include "platform/call_stack.h"

#include <execinfo.h>

#include <array>
#include <cstdlib>

namespace mirn::platform {

std::string describe_call_stack() {
  std::array<void*, 64> frames{};
  const int count = backtrace(frames.data(), static_cast<int>(frames.size()));
  char** symbols = backtrace_symbols(frames.data(), count);
  std::string listing;
  // Frame 0 is this function.
  for (int frame = 1; frame < count; ++frame) {
    if (frame > 1) listing += '\n';
    listing += symbols ? symbols[frame] : "?";
  }
  std::free(symbols);  // NOLINT(cppcoreguidelines-no-malloc): backtrace_symbols hands out one malloc block.
  return listing;
}

}  // namespace mirn::platform
