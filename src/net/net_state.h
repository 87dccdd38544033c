#pragma once

#include <string_view>

#include "base/json.h"

// Whether the community's services were reachable at the last classified request. Starts online; any thread.

namespace mirn {

/// A change is pushed to the page as the event `netState` {online, since}.
void set_online(bool online);

/// {online, since}; `since` is when it went offline, in Unix milliseconds, 0 while online.
Json net_state();

/// Whether an error text speaks of the network rather than of the answer.
bool is_network_failure(std::string_view error);

}  // namespace mirn
