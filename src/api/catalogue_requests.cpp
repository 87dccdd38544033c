/*
 * Binds the two catalogue requests straight to the functions that answer them.
 */
#include "api/request.h"
#include "catalogue/version_list.h"

namespace mirn {

RequestTable catalogue_requests() {
  return {
      {"mcVersions", list_mc_versions},
      {"versionArt", version_art},
  };
}

}  // namespace mirn
