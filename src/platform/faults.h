#pragma once

#include <string_view>

namespace mirn::platform {

/// Calls `report` with a short description when any thread hits a hardware fault or aborts, then ends the process.
/// `report` runs on the broken thread, so it must not wait for any lock.
void on_fatal_fault(void (*report)(std::string_view description));

}  // namespace mirn::platform
