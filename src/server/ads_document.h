#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "base/json.h"

// The console rail's `ads.json`: its links are the community's own, so they come from the deployment.

namespace mirn {

/// Each slot's `link` names a deployment value that holds a host; it becomes the slot's `url`, "https://{host}/".
/// A slot whose value is empty or no plain host gets no `url`. The `link` keys go.
using DeploymentLookup = std::function<std::string(std::string_view key)>;
Json ads_with_links(Json ads, const DeploymentLookup& lookup);
Json ads_with_links(Json ads);

}  // namespace mirn
