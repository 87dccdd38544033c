/*
 * Answers the one loader request, which lists pack loaders for a game version.
 */
#include "api/request.h"
#include "catalogue/loader_catalogue.h"

namespace mirn {

RequestTable loader_requests() {
  return {
      {"packLoaders", [](const std::string& mc) { return list_pack_loaders(mc); }},
  };
}

}  // namespace mirn
