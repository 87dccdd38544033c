// Linked ahead of the core library, so the program reports the version after the one it was built as.
#include "core/version.h"

namespace mirn {

std::string_view launcher_version() { return MIRN_VERSION; }

}  // namespace mirn
