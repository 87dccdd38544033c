/*
 * Builds a service's address from the base that the deployment holds under the service's key and
 * the path that the caller passes.
 */
#include "catalogue/game_services.h"

#include "base/text.h"
#include "core/deployment.h"

namespace mirn {
namespace {

std::string_view deployment_key(GameService service) {
  switch (service) {
    case GameService::kVersionManifest:
      return "versionManifestUrl";
    case GameService::kJavaRuntimes:
      return "javaRuntimesUrl";
    case GameService::kAssets:
      return "assetsUrl";
    case GameService::kLauncherContent:
      return "launcherContentUrl";
    case GameService::kLibraries:
      return "librariesUrl";
  }
  return "";
}

}  // namespace

Result<std::string> game_service_url(GameService service, std::string_view path) {
  const auto key = deployment_key(service);
  // A base of "x/" and the path "/v1" give "x/v1". A base of only "/" becomes empty and counts as
  // unset.
  const auto base = without_suffix(deployment_text(key), "/");
  if (base.empty()) return fail("no address for {} in the deployment", key);
  return fmt::format("{}{}", base, path);
}

}  // namespace mirn
