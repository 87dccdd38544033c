/*
 * Derives whether a game is active from the registry's "idle" state and keeps no state of its own.
 */
#include "api/game_activity.h"

#include <string>

#include "game/registry.h"

namespace mirn {

bool game_active(std::string_view profile_id) {
  return profile_id.empty() ? !any_game_in_state("idle") : !game_state_is(std::string(profile_id), "idle");
}

}  // namespace mirn
