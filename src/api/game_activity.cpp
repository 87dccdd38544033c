#include "api/game_activity.h"

namespace mirn {

bool game_active(std::string_view /*profile_id*/) { return false; }

}  // namespace mirn
