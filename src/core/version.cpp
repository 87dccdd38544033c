/*
 * Hands out the version text that the build defines as `MIRN_VERSION`.
 */
#include "core/version.h"

namespace mirn {

std::string_view launcher_version() { return MIRN_VERSION; }

}  // namespace mirn
