#pragma once

#include "api/request.h"

namespace mirn {

// Each is defined in the file of the same name.
RequestTable window_requests();
RequestTable diagnostics_requests();
RequestTable system_requests();
RequestTable settings_requests();
RequestTable profile_requests();
RequestTable folder_requests();

inline constexpr auto kFeatures = std::to_array({
    window_requests,
    diagnostics_requests,
    system_requests,
    settings_requests,
    profile_requests,
    folder_requests,
});

}  // namespace mirn
