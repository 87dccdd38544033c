#pragma once

#include <cstdint>
#include <string_view>

namespace mirn {

/// Sends the page event `status` {stage, done, total}, unless it repeats the last one or, below the total, comes
/// within 50 ms of it for the same stage and total. Any thread; never fails.
void emit_status(std::string_view stage, std::uint64_t done, std::uint64_t total);

}  // namespace mirn
