#pragma once

#include <string>
#include <string_view>

#include "base/result.h"

// Where the loader catalogues and mavens are: deployment.json names the hosts, the paths are the services' own.

namespace mirn {

enum class LoaderService { kFabricMeta, kQuiltMeta, kForgeFiles, kForgeMaven, kNeoForgeMaven };

/// The service's address followed by `path`. Fails with "no address for {key} in the deployment" when it is unset,
/// for a community that turned the loader off.
Result<std::string> loader_service_url(LoaderService service, std::string_view path);

}  // namespace mirn
