/*
 * Connects the page's requests about game options and worlds to the launch functions.
 */
#include "api/request.h"
#include "launch/game_options.h"
#include "launch/worlds.h"

namespace mirn {

RequestTable world_requests() {
  return {
      {"applyOptions", apply_options, {"gameOptions", true}},
      {"worldsList", list_worlds},
      {"worldsOpen", open_world_folder},
  };
}

}  // namespace mirn
