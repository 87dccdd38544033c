#pragma once

#include <cstdint>
#include <string_view>

// The page's progress bar. A launch stage reports often; the page needs about one event per frame.

namespace mirn {

/// Sends `status` {stage, done, total}, except when within one stage and total done did not grow, or done is below
/// total and the last event is less than 50 ms old. The first and the last event of a stage always go out. Any
/// thread; events leave in the order in which they passed the throttle.
void emit_status(std::string_view stage, std::uint64_t done, std::uint64_t total);

}  // namespace mirn
