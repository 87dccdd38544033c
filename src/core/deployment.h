#pragma once

#include <string>
#include <string_view>

#include "base/json.h"

namespace mirn {

/// deployment.json as compiled in, with the keys of the file that `QUARLIX_DEPLOYMENT` names in place of its own.
/// Read once. Fails when that file is unusable, which start-up reports before anything asks for a value.
const Result<Json>& load_deployment();

/// Null for an unknown key.
const Json& deployment_value(std::string_view key);

/// Empty means that the community has not set it: the feature is off and says so.
const std::string& deployment_text(std::string_view key);

}  // namespace mirn
