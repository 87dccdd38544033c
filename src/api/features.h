#pragma once

#include "api/request.h"

namespace mirn {

// Each is defined in the file of the same name.
RequestTable net_requests();
RequestTable window_requests();

inline constexpr auto kFeatures = std::to_array({
    net_requests,
    window_requests,
});

}  // namespace mirn
