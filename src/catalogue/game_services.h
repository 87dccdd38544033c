#pragma once

#include <string>
#include <string_view>

#include "base/result.h"

// Where the game's publisher serves its catalogue: deployment.json names the hosts, the paths are the services' own.

namespace mirn {

enum class GameService { kVersionManifest, kJavaRuntimes, kAssets, kLauncherContent, kLibraries };

/// The service's address, without a final '/', followed by `path`. Fails with "no address for {key} in the
/// deployment" when it is unset.
Result<std::string> game_service_url(GameService service, std::string_view path = {});

}  // namespace mirn
