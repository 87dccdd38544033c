/*
 * Builds a loader service's address from the base that the deployment holds under the service's
 * key and the path that the caller passes.
 */
#include "catalogue/loader_addresses.h"

#include "base/text.h"
#include "core/deployment.h"

namespace mirn {
namespace {

std::string_view deployment_key(LoaderService service) {
  switch (service) {
    case LoaderService::kFabricMeta:
      return "fabricMetaUrl";
    case LoaderService::kQuiltMeta:
      return "quiltMetaUrl";
    case LoaderService::kForgeFiles:
      return "forgeFilesUrl";
    case LoaderService::kForgeMaven:
      return "forgeMavenUrl";
    case LoaderService::kNeoForgeMaven:
      return "neoforgeMavenUrl";
  }
  return "";
}

}  // namespace

Result<std::string> loader_service_url(LoaderService service, std::string_view path) {
  const auto key = deployment_key(service);
  // A base of "x/" and the path "/v3" give "x/v3". A base of only "/" becomes empty and counts as
  // unset.
  const auto base = without_suffix(deployment_text(key), "/");
  if (base.empty()) return fail("no address for {} in the deployment", key);
  return fmt::format("{}{}", base, path);
}

}  // namespace mirn
