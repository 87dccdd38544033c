#pragma once

#include "base/json.h"

// The Minecraft capes that the services grant the active account, and which of them it wears.

namespace mirn {

/// {capes: [{id, alias, url, active}], active: id or ""}.
Json parse_capes(const Json& profile);
Result<Json> list_capes();
/// An empty id wears none.
Result<Json> set_active_cape(const std::string& id);

}  // namespace mirn
